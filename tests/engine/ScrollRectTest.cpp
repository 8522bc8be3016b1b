#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIFrame.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// A 300-high view at the bottom of the screen over ten 100-high rows of buttons, with a bar.
struct ScrollView {
    UiTestScene ui;
    ScrollRect* scroll = nullptr;
    Scrollbar* bar = nullptr;
    Object* content = nullptr;
    int clicks[10] = {};

    ScrollView() {
        Object& view = UiTestScene::Box(*ui.canvas, "Scroll View", {0, 0, 500, 300});
        view.AddComponent<Image>();
        view.AddComponent<RectMask>();
        content = &view.AddChild("Content");
        content->rect.anchorMin = {0, 1};
        content->rect.anchorMax = {1, 1};
        content->rect.pivot = {0.5f, 1};
        content->rect.sizeDelta = {0, 0};
        content->AddComponent<VerticalLayoutGroup>();
        content->AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i)
            UiTestScene::ButtonBox(*content, "Row" + std::to_string(i), {0, 0, 500, 100}, clicks[i]);
        Object& barObject = UiTestScene::Box(*ui.canvas, "Scrollbar", {500, 0, 40, 300});
        barObject.AddComponent<Image>();
        bar = &barObject.AddComponent<Scrollbar>();
        Object& handle = barObject.AddChild("Handle");
        handle.rect.sizeDelta = {0, 0};
        handle.AddComponent<Image>();
        bar->handleRect = &handle;
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->verticalScrollbar = bar;
        ui.rt.Frame();
    }
};

TEST(ScrollRectTest, DraggingScrollsTheContentWithinBoundsWithoutClicking) {
    ScrollView v;
    EXPECT_FLOAT_EQ(v.scroll->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(v.bar->size(), 0.3f);
    // Rows outside the view are clipped away from hit testing.
    EXPECT_EQ(v.ui.events.Raycast({250, 50})->name, "Row2");
    EXPECT_FALSE(v.ui.events.Reaches(*v.content->child(5)));

    // Drag up by 250 from a row: the content follows, no row is clicked.
    v.ui.events.PointerDown({250, 20});
    v.ui.events.PointerMove({250, 120});
    v.ui.events.PointerMove({250, 270});
    v.ui.events.PointerUp({250, 270});
    v.ui.rt.Frame();
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 250);
    for (int c : v.clicks) EXPECT_EQ(c, 0);
    EXPECT_NEAR(v.scroll->verticalNormalizedPosition(), 1 - 250.0f / 700, 1e-4);
    EXPECT_NEAR(v.bar->value(), 1 - 250.0f / 700, 1e-4);
    EXPECT_EQ(v.ui.events.Raycast({250, 50})->name, "Row5");

    // Dragging past the end stops at the bottom.
    v.ui.events.PointerDown({250, 20});
    v.ui.events.PointerMove({250, 900});
    v.ui.events.PointerUp({250, 900});
    v.ui.rt.Frame();
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 700);
    EXPECT_FLOAT_EQ(v.scroll->verticalNormalizedPosition(), 0);

    // A tap (no drag) still clicks the row under it.
    v.ui.TapAndRun({250, 50});
    EXPECT_EQ(v.clicks[9], 1);
}

TEST(ScrollRectTest, TheScrollbarAndTheWheelMoveTheContent) {
    ScrollView v;
    v.bar->SetValue(0);
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 700);
    v.bar->SetValue(1);  // the top
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 0);
    v.ui.events.Scroll({250, 150}, -2);  // two steps towards the user: down the list
    v.ui.rt.Frame();
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 60);
    // Dragging the bar's handle to the bottom of its track shows the end of the list.
    const Vector2 handle = v.ui.events.ScreenCenter(*v.bar->object().child(0));
    v.ui.events.PointerDown(handle);
    v.ui.events.PointerMove({520, -500});
    v.ui.events.PointerUp({520, -500});
    v.ui.rt.Frame();
    EXPECT_FLOAT_EQ(v.bar->value(), 0);
    EXPECT_FLOAT_EQ(v.content->rect.anchoredPosition.y, 700);
}

}  // namespace
