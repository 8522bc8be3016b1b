/*
 * Checks how anchors, pivot, scale and rotation turn into world rectangles, and how local
 * positions map back to anchored ones. Objects hang under the canvas of a UiTestScene, which is as
 * large as the screen: 540 by 960 until a test changes it, with y growing upward. Rects are asked
 * for right after a change, with no layout step in between.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/RectLayout.h"

using namespace Engine;

namespace {

// Scaling and rotation leave rounding errors, hence the tolerance.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

TEST(RectLayoutTest, WorldRectsFollowAnchorsPivotScaleAndRotation) {
    struct Case {
        const char* name;
        RectTransform rect;
        Rect expected;
    };
    auto make = [](Vector2 aMin, Vector2 aMax, Vector2 pivot, Vector2 pos, Vector2 size, Vector3 scale = {1, 1, 1},
                   float rot = 0) {
        RectTransform r;
        r.anchorMin = aMin;
        r.anchorMax = aMax;
        r.pivot = pivot;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        r.localScale = scale;
        r.localRotation = rot;
        return r;
    };
    // For "centred", the anchor (270, 480) plus the position (10, 20) puts the pivot at (280,
    // 500), and taking off half the size gives (230, 475). With stretched anchors sizeDelta is
    // added to the anchored span: 540 - 20 = 520. In the right half, the span from 270 to 540
    // moves left by 10. The quarter turn swaps width and height about the centre (270, 480), so x
    // starts at 270 - 25 = 245.
    const Case cases[] = {
        {"centred", make({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}), {230, 475, 100, 50}},
        {"stretched with margins", make({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}), {10, 20, 520, 920}},
        {"top-left corner", make({0, 1}, {0, 1}, {0, 1}, {5, -5}, {100, 100}), {5, 855, 100, 100}},
        {"right half, pivot right", make({.5f, 0}, {1, 1}, {1, .5f}, {-10, 0}, {0, 0}), {260, 0, 270, 960}},
        {"scaled about a corner pivot",
         make({.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {50, 50}, {2, 3, 1}),
         {270, 480, 100, 150}},
        {"rotated a quarter turn",
         make({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, 90),
         {245, 430, 50, 100}},
    };
    UiTestScene ui;
    for (const Case& c : cases) {
        auto& o = ui.canvas->AddChild(c.name);
        o.rect = c.rect;
        ExpectRect(RectLayout::WorldRect(o), c.expected, c.name);
    }
}

TEST(RectLayoutTest, ChildrenComposeTheirParentsTransformAndTheScreenSizeIsSettable) {
    UiTestScene ui;
    auto& panel = ui.canvas->AddChild("Panel");  // upper-right quarter, scaled by half about its centre
    panel.rect.anchorMin = {.5f, .5f};
    panel.rect.anchorMax = {1, 1};
    panel.rect.sizeDelta = {0, 0};
    panel.rect.localScale = {0.5f, 0.5f, 1};
    auto& leaf = panel.AddChild("Leaf");
    leaf.rect.Fill();
    // The unscaled panel covers (270, 480) to (540, 960) with its centre at (405, 720). Halved
    // about that centre it is 135 by 240 and starts at (337.5, 600), and the leaf fills it.
    ExpectRect(RectLayout::WorldRect(leaf), {337.5f, 600, 135, 240}, "leaf in scaled quarter");
    EXPECT_NEAR(RectLayout::WorldCenter(leaf).x, 405, 1e-3);

    ui.events.screenSize = {1080, 1920};
    ExpectRect(RectLayout::WorldRect(*ui.canvas), {0, 0, 1080, 1920}, "canvas follows the screen");
    ExpectRect(RectLayout::WorldRect(leaf), {675, 1200, 270, 480}, "leaf after resize");
}

TEST(RectLayoutTest, LocalPositionIsThePivotRelativeToTheParentsPivotAndMovesTheAnchoredPosition) {
    UiTestScene ui;
    auto& parent = ui.canvas->AddChild("Parent");
    parent.rect.sizeDelta = {200, 200};
    parent.rect.pivot = {0, 0};  // the parent's pivot is its lower-left corner
    auto& child = parent.AddChild("Child");
    child.rect.anchorMin = child.rect.anchorMax = {1, 1};
    child.rect.anchoredPosition = {-10, -20};
    // The child's anchor is the parent's upper-right corner, (200, 200) from the parent's pivot:
    // 200 - 10 = 190 and 200 - 20 = 180.
    Vector3 p = RectLayout::LocalPosition(child);
    EXPECT_FLOAT_EQ(p.x, 190);
    EXPECT_FLOAT_EQ(p.y, 180);
    // The way back subtracts the anchor: 0 - 200 = -200 and -1000 - 200 = -1200.
    RectLayout::SetLocalPosition(child, {0, -1000, 0});
    EXPECT_FLOAT_EQ(child.rect.anchoredPosition.x, -200);
    EXPECT_FLOAT_EQ(child.rect.anchoredPosition.y, -1200);
    RectLayout::SetLocalX(child, 12);
    EXPECT_FLOAT_EQ(RectLayout::LocalPosition(child).x, 12);
    EXPECT_FLOAT_EQ(RectLayout::LocalPosition(child).y, -1000);
}

}  // namespace
