#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// Records the pointer and selection notifications its object receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public ISelectHandler,
                 public IDeselectHandler {
public:
    std::vector<std::string>* log = nullptr;
    void Add(const std::string& what) { log->push_back(object().name + ":" + what); }
    void OnPointerDown(const PointerEventData&) override { Add("down"); }
    void OnPointerUp(const PointerEventData&) override { Add("up"); }
    void OnPointerClick(const PointerEventData&) override { Add("click"); }
    void OnPointerEnter(const PointerEventData&) override { Add("enter"); }
    void OnPointerExit(const PointerEventData&) override { Add("exit"); }
    void OnSelect() override { Add("select"); }
    void OnDeselect() override { Add("deselect"); }
};

TEST(EventSystemTest, HitTestingSkipsInactiveCoveredNonInteractableAndNonBlockingElements) {
    UiTestScene ui;
    Object& c = *ui.canvas;
    int under = 0, hidden = 0, covered = 0, disabled = 0, inGroup = 0, passThrough = 0, lockedGroup = 0;
    // A full-screen button underneath everything.
    UiTestScene::ButtonBox(c, "Under", {0, 0, 540, 960}, under);
    // An inactive button on top: taps go through it.
    UiTestScene::ButtonBox(c, "Hidden", {0, 0, 100, 100}, hidden).object().SetActive(false);
    // A button covered by a later image: the image takes the tap and nothing is clicked.
    UiTestScene::ButtonBox(c, "Covered", {100, 0, 100, 100}, covered);
    UiTestScene::ImageBox(c, "Cover", {100, 0, 100, 100});
    // A button that is not interactable: it takes the hit but does nothing.
    UiTestScene::ButtonBox(c, "Disabled", {200, 0, 100, 100}, disabled).interactable = false;
    // A group that lets hits through: the button under it gets them.
    UiTestScene::ButtonBox(c, "BelowGroup", {300, 0, 100, 100}, inGroup);
    auto& group = UiTestScene::Box(c, "PassGroup", {300, 0, 100, 100});
    group.AddComponent<CanvasGroup>().blocksRaycasts = false;
    UiTestScene::ButtonBox(group, "InPassGroup", {0, 0, 100, 100}, passThrough);
    // A group that forbids interaction: its button takes the hit and does nothing.
    auto& locked = UiTestScene::Box(c, "LockedGroup", {400, 0, 100, 100});
    locked.AddComponent<CanvasGroup>().interactable = false;
    UiTestScene::ButtonBox(locked, "InLockedGroup", {0, 0, 100, 100}, lockedGroup);
    // A label on the under button's area with no raycast target does not block.
    auto& label = UiTestScene::Box(c, "Label", {0, 500, 540, 100});
    label.AddComponent<Text>().raycastTarget = false;

    struct Tap {
        Vector2 at;
        const char* hit;
    };
    const Tap taps[] = {{{50, 50}, "Under"},       {{150, 50}, "Cover"},         {{250, 50}, "Disabled"},
                        {{350, 50}, "BelowGroup"}, {{450, 50}, "InLockedGroup"}, {{50, 550}, "Under"}};
    for (const Tap& t : taps) {
        Object* hit = ui.events.Raycast(t.at);
        ASSERT_NE(hit, nullptr) << t.hit;
        EXPECT_EQ(hit->name, t.hit);
        ui.TapAndRun(t.at);
    }
    EXPECT_EQ(under, 2);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(inGroup, 1);
    EXPECT_EQ(passThrough, 0);
    EXPECT_EQ(lockedGroup, 0);
    EXPECT_EQ(ui.events.Raycast({600, 50}), nullptr);  // off the screen
}

TEST(EventSystemTest, CanvasesAreHitBySortingOrderThenRootOrder) {
    UiTestScene ui;
    int first = 0, second = 0;
    UiTestScene::ButtonBox(*ui.canvas, "First", {0, 0, 100, 100}, first);
    auto& later = ui.MakeCanvas("Later", 0);
    UiTestScene::ButtonBox(later, "Second", {0, 0, 100, 100}, second);
    EXPECT_EQ(ui.events.Raycast({50, 50})->name, "Second");  // same order: the later root is on top
    ui.canvas->GetComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(ui.events.Raycast({50, 50})->name, "First");
    ui.TapAndRun({50, 50});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(EventSystemTest, PointerEventsBubbleToTheNearestHandlerAndSelectionNotifies) {
    UiTestScene ui;
    std::vector<std::string> log;
    auto& panel = UiTestScene::Box(*ui.canvas, "Panel", {0, 0, 200, 200});
    panel.AddComponent<Recorder>().log = &log;
    auto& icon = UiTestScene::ImageBox(panel, "Icon", {0, 0, 50, 50});  // no handler of its own
    (void)icon;
    auto& other = UiTestScene::ImageBox(*ui.canvas, "Other", {300, 300, 50, 50});
    other.object().AddComponent<Recorder>().log = &log;

    ui.TapAndRun({25, 25});
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:enter", "Panel:down", "Panel:up", "Panel:click"}));
    EXPECT_EQ(ui.events.hoveredObject()->name, "Icon");

    log.clear();
    ui.events.SetSelectedObject(&panel);
    ui.events.SetSelectedObject(&panel);  // no second notification for the same object
    ui.events.SetSelectedObject(&other.object());
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:select", "Panel:deselect", "Other:select"}));

    // Moving onto the other element leaves the panel; tapping the empty canvas clears the selection.
    log.clear();
    ui.events.PointerMove({325, 325});
    ui.TapAndRun({500, 900});
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:exit", "Other:enter", "Other:exit", "Other:deselect"}));
    EXPECT_EQ(ui.events.selectedObject(), nullptr);

    // A selected object that is hidden loses the selection at the next frame.
    ui.events.SetSelectedObject(&panel);
    panel.SetActive(false);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.selectedObject(), nullptr);
}

TEST(EventSystemTest, AButtonTakesTheSelectionWhenPressedAndTabAndArrowsNavigate) {
    UiTestScene ui;
    int clicks = 0;
    auto& a = UiTestScene::ButtonBox(*ui.canvas, "A", {0, 0, 100, 100}, clicks);
    auto& b = UiTestScene::ButtonBox(*ui.canvas, "B", {200, 0, 100, 100}, clicks);
    auto& cBtn = UiTestScene::ButtonBox(*ui.canvas, "C", {0, 300, 100, 100}, clicks);
    auto& off = UiTestScene::ButtonBox(*ui.canvas, "Off", {200, 300, 100, 100}, clicks);
    off.interactable = false;

    ui.TapAndRun({50, 50});
    EXPECT_EQ(ui.events.selectedObject(), &a.object());
    EXPECT_TRUE(a.IsSelected());
    ui.events.PressKey(Key::Tab);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.selectedObject(), &b.object());
    ui.events.PressKey(Key::Tab);  // skips the non-interactable one and wraps
    ui.events.PressKey(Key::Tab);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.selectedObject(), &a.object());
    ui.events.PressKey(Key::Up);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.selectedObject(), &cBtn.object());
    ui.events.PressKey(Key::Right);  // the nearest one to the right is not interactable
    ui.rt.Frame();
    EXPECT_EQ(ui.events.selectedObject(), &b.object());
    clicks = 0;
    ui.events.PressKey(Key::Enter);
    ui.rt.Frame();
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemTest, TheBackKeyReachesComponentsThroughInput) {
    UiTestScene ui;
    struct BackReader : Component {
        int* seen = nullptr;
        void OnUpdate() override {
            if (runtime().input().GetKeyDown(Key::Back)) ++*seen;
        }
    };
    int seen = 0;
    ui.canvas->AddComponent<BackReader>().seen = &seen;
    ui.rt.Frame();
    ui.events.PressKey(Key::Back);
    ui.rt.RunFrames(3);
    EXPECT_EQ(seen, 1);
}

TEST(EventSystemTest, ScreenCentreAndReachTellWhetherATapWouldLandOnAnObject) {
    UiTestScene ui;
    int clicks = 0;
    auto& b = UiTestScene::ButtonBox(*ui.canvas, "B", {100, 200, 100, 50}, clicks);
    auto& label = UiTestScene::Box(b.object(), "Label", {0, 0, 100, 50});
    label.AddComponent<Text>().text = "Go";
    EXPECT_EQ(ui.events.ScreenCenter(b.object()), (Vector2{150, 225}));
    EXPECT_TRUE(ui.events.Reaches(b.object()));  // the label on it is its own child
    UiTestScene::ImageBox(*ui.canvas, "Cover", {0, 0, 540, 960});
    EXPECT_FALSE(ui.events.Reaches(b.object()));
}

}  // namespace
