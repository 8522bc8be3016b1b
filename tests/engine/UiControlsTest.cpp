/*
 * Drives toggles, toggle groups, sliders and dropdowns through setters and simulated pointer
 * input, and records each change notification in a vector. Comparing the whole vector shows
 * missing and surplus notifications as well as wrong values. Input takes effect with a frame, so
 * each tap or drag is followed by one before the state is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace Engine;

namespace {

// The subscription keeps a reference to the vector, so the caller's vector must be there for as
// long as the toggle can notify.
Toggle& MakeToggle(Object& parent, const std::string& name, Rect r, std::vector<bool>& changes) {
    auto& o = UiTestScene::Box(parent, name, r);
    o.AddComponent<Image>();
    auto& t = o.AddComponent<Toggle>();
    t.onValueChanged.Subscribe([&changes](bool on) { changes.push_back(on); });
    return t;
}

TEST(UiControlsTest, ToggleNotifiesOnlyOnARealChangeAndNeverWhenSetWithoutNotifying) {
    UiTestScene ui;
    std::vector<bool> changes;
    Toggle& t = MakeToggle(*ui.canvas, "Tick", {0, 0, 100, 100}, changes);
    auto& tick = UiTestScene::ImageBox(t.object(), "Checkmark", {0, 0, 10, 10});
    t.graphic = &tick;
    // Changes the state and shows the checkmark, but leaves the record empty.
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(tick.enabled());
    t.SetIsOn(true);  // already on
    EXPECT_TRUE(changes.empty());
    ui.TapAndRun({50, 50});
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_FALSE(tick.enabled());
    // The toggle is off by now, and a tap that got through would add a true.
    t.interactable = false;
    ui.TapAndRun({50, 50});
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST(UiControlsTest, AToggleGroupKeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
    UiTestScene ui;
    auto& group = ui.canvas->AddComponent<ToggleGroup>();
    std::vector<bool> aChanges, bChanges;
    Toggle& a = MakeToggle(*ui.canvas, "A", {0, 0, 100, 100}, aChanges);
    Toggle& b = MakeToggle(*ui.canvas, "B", {200, 0, 100, 100}, bChanges);
    a.SetGroup(&group);
    b.SetGroup(&group);
    ui.rt.Frame();  // the group's first frame turns the first toggle on
    EXPECT_TRUE(a.isOn());
    ui.TapAndRun({250, 50});
    EXPECT_TRUE(b.isOn());
    EXPECT_FALSE(a.isOn());
    // The group's own choice notified too, then B's tap switched A off.
    EXPECT_EQ(aChanges, (std::vector<bool>{true, false}));
    ui.TapAndRun({250, 50});  // the last one on stays on
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(bChanges, std::vector<bool>{true});
    // The same tap that was ignored above now turns B off and leaves the group empty.
    group.allowSwitchOff = true;
    ui.TapAndRun({250, 50});
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST(UiControlsTest, SliderClampsToItsRangeRoundsWholeNumbersAndFollowsThePointer) {
    UiTestScene ui;
    auto& o = UiTestScene::Box(*ui.canvas, "Slider", {20, 0, 500, 40});
    o.AddComponent<Image>();
    auto& s = o.AddComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 23;
    s.wholeNumbers = true;
    auto& fill = UiTestScene::Box(o, "Fill", {0, 0, 0, 0});
    s.fillRect = &fill;
    std::vector<float> changes;
    s.onValueChanged.Subscribe([&](float v) { changes.push_back(v); });

    struct Case {
        float set, expected;
    };
    // Halves go to the even neighbour: 7.5 and 8.5 both give 8. The order matters, as each value
    // is compared with the one before it, so five sets make four changes.
    for (const Case c : {Case{7.4f, 7}, {7.5f, 8}, {8.5f, 8}, {-3, 0}, {99, 23}}) {
        s.SetValue(c.set);
        EXPECT_EQ(s.value(), c.expected) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{7, 8, 0, 23}));  // 8.5 rounds to the 8 it already was
    s.SetValueWithoutNotify(5);
    EXPECT_EQ(s.value(), 5);
    EXPECT_EQ(changes.size(), 4u);
    // The fill's right anchor is the value's share of the range.
    EXPECT_FLOAT_EQ(fill.rect.anchorMax.x, 5.0f / 23);

    // A press where the value 12 lies sets it; a drag to the far end takes it to the maximum.
    const Vector2 at12 = s.ScreenPointForValue(12);
    EXPECT_FLOAT_EQ(at12.x, 20 + 500 * 12.0f / 23);
    ui.events.PointerDown(at12);
    ui.rt.Frame();
    EXPECT_EQ(s.value(), 12);
    // The track ends at x = 520, so 600 lies beyond it and is clamped.
    ui.events.PointerMove({600, 20});
    ui.events.PointerUp({600, 20});
    ui.rt.Frame();
    EXPECT_EQ(s.value(), 23);
    EXPECT_EQ(changes.back(), 23);
}

TEST(UiControlsTest, DropdownListChoosesAnOptionAndTheBlockerClosesIt) {
    UiTestScene ui;
    auto& o = UiTestScene::Box(*ui.canvas, "Day", {100, 600, 200, 40});
    o.AddComponent<Image>();
    auto& caption = UiTestScene::Box(o, "Label", {0, 0, 200, 40}).AddComponent<Text>();
    // Keeps the caption, which covers the whole box, from taking the taps meant for the dropdown.
    caption.raycastTarget = false;
    auto& d = o.AddComponent<Dropdown>();
    d.captionText = &caption;
    d.AddOptions({"Monday", "Tuesday", "Wednesday"});
    std::vector<int> changes;
    d.onValueChanged.Subscribe([&](int v) { changes.push_back(v); });
    // Adding options fills the caption at once, without a notification: the record below holds
    // only the later choice.
    EXPECT_EQ(caption.text, "Monday");

    ui.TapAndRun({200, 620});
    ASSERT_TRUE(d.isExpanded());
    // List items are named by their index from 0 and their text.
    Object* item = d.listObject()->FindChild("Item 2: Wednesday");
    ASSERT_NE(item, nullptr);
    ui.TapAndRun(ui.events.ScreenCenter(*item));
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(caption.text, "Wednesday");
    EXPECT_EQ(changes, std::vector<int>{2});

    ui.TapAndRun({200, 620});
    ui.TapAndRun({500, 100});  // on the blocker, away from the list
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(ui.canvas->FindChild("Dropdown List"), nullptr);
    // Moves the value off 2 silently, so that the clamped 9 is a real change and notifies again.
    d.SetValueWithoutNotify(0);
    d.SetValue(9);  // clamped to the last option
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(changes, (std::vector<int>{2, 2}));

    // A list still open when its scene goes is taken down with it.
    ui.TapAndRun({200, 620});
    ASSERT_TRUE(d.isExpanded());
    // The scene's builder makes no objects, so a canvas found afterwards would be a leftover. It
    // is looked up by name, as the old canvas pointer belongs to the scene that went.
    ui.rt.LoadScene(0);
    ui.rt.Frame();
    EXPECT_EQ(ui.rt.activeScene()->FindRoot("Canvas"), nullptr);
}

}  // namespace
