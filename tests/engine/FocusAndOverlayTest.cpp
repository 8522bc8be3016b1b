#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// Counts the frames in which the back key reached the components.
class BackListener : public Component {
public:
    int heard = 0;
    void OnUpdate() override {
        if (runtime().input().GetKeyDown(Key::Back)) ++heard;
    }
};

InputField& FieldBox(Object& parent, const std::string& name, Rect r) {
    auto& o = UiTestScene::Box(parent, name, r);
    o.AddComponent<Image>();
    auto& text = UiTestScene::Box(o, "Text", {0, 0, r.width, r.height}).AddComponent<Text>();
    text.raycastTarget = false;
    auto& field = o.AddComponent<InputField>();
    field.textComponent = text;
    return field;
}

// Keys as the front ends hand them over, each handled in the next frame.
void Press(UiTestScene& ui, std::initializer_list<Key> keys) {
    for (Key k : keys) {
        ui.events.PressKey(k);
        ui.rt.Frame();
    }
}

std::string Focus(const UiTestScene& ui) {
    const Object* o = ui.events.selectedObject();
    return o ? o->name : std::string("none");
}

// A screen with a field at the top and a wide button at the bottom, and a card over its middle
// (no scrim: what lies beside the card shows and is under the pointer) with two buttons.
struct BehindAndOverlay {
    UiTestScene ui;
    int behind = 0, left = 0, right = 0;
    InputField* field = nullptr;
    Button* under = nullptr;
    Object* card = nullptr;
    Button *leftButton = nullptr, *rightButton = nullptr;

    BehindAndOverlay() {
        field = &FieldBox(*ui.canvas, "Field", {20, 820, 500, 80});
        under = &UiTestScene::ButtonBox(*ui.canvas, "Under", {0, 0, 540, 300}, behind);
        card = &UiTestScene::Box(*ui.canvas, "Card", {100, 400, 340, 300});
        card->AddComponent<Image>();
        card->AddComponent<Overlay>();
        leftButton = &UiTestScene::ButtonBox(*card, "Left", {20, 100, 140, 80}, left);
        rightButton = &UiTestScene::ButtonBox(*card, "Right", {180, 100, 140, 80}, right);
        card->SetActive(false);
        ui.rt.Frame();
    }
};

TEST(FocusAndOverlayTest, NothingBehindTheTopmostOverlayTakesTapsKeysOrText) {
    BehindAndOverlay s;
    UiTestScene& ui = s.ui;
    Press(ui, {Key::Tab});
    ASSERT_EQ(Focus(ui), "Field");
    ui.events.TypeText("a");
    ui.rt.Frame();
    ASSERT_EQ(s.field->text(), "a");

    s.card->SetActive(true);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.TopmostOverlay(), s.card);
    EXPECT_FALSE(ui.events.InInputScope(*s.field->textComponent->object().parent()));
    // The focus behind went, and came into the card: the keyboard was in use.
    EXPECT_EQ(Focus(ui), "Left");
    ui.events.TypeText("b");
    ui.TapAndRun({270, 150});  // on the button behind, beside the card
    ui.events.Scroll({270, 150}, 3);
    ui.rt.Frame();
    EXPECT_EQ(s.field->text(), "a");
    EXPECT_EQ(s.behind, 0);
    // However many Tabs and Shift-Tabs, the focus stays on the card's two buttons.
    std::vector<std::string> seen;
    EXPECT_EQ(Focus(ui), "none") << "the tap beside the card let the focus go";
    for (int i = 0; i < 7; ++i) {
        Press(ui, {i % 3 == 2 ? Key::ShiftTab : Key::Tab});
        seen.push_back(Focus(ui));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Left", "Right", "Left", "Right", "Left", "Right", "Left"}));
    Press(ui, {Key::Up, Key::Down, Key::Left, Key::Right, Key::Space});
    EXPECT_EQ(s.behind, 0);
    EXPECT_EQ(s.right, 1) << "Space pressed the focused button, on the card";
    // Nothing behind can be selected from code either.
    ui.events.SetSelectedObject(&s.under->object());
    EXPECT_EQ(Focus(ui), "Right");
    // A tap on the card still works.
    ui.TapAndRun(ui.events.ScreenCenter(s.leftButton->object()));
    EXPECT_EQ(s.left, 1);

    // Once it goes, the focus the keyboard had before it comes back.
    Press(ui, {Key::Tab});
    s.card->SetActive(false);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.TopmostOverlay(), nullptr);
    EXPECT_EQ(Focus(ui), "Field");
    ui.events.TypeText("c");
    ui.rt.Frame();
    EXPECT_EQ(s.field->text(), "c") << "focused again, the field's text is selected and typed over";
    ui.TapAndRun({270, 150});
    EXPECT_EQ(s.behind, 1);
}

TEST(FocusAndOverlayTest, KeysQueuedTogetherFollowWhatEachOneOpened) {
    // A button that opens the card: Enter on it, then Tabs and Enter in the same frame. The Tabs
    // move on the card, and the Enter presses the card's button, not the one that opened it.
    BehindAndOverlay s;
    UiTestScene& ui = s.ui;
    s.under->onClick.Subscribe([card = s.card] { card->SetActive(true); });
    ui.events.SetSelectedObject(&s.under->object());
    for (Key k : {Key::Enter, Key::Tab, Key::Tab, Key::Tab, Key::Enter}) ui.events.PressKey(k);
    ui.rt.Frame();
    EXPECT_EQ(s.behind, 1);
    EXPECT_TRUE(s.card->activeSelf());
    EXPECT_EQ(s.left + s.right, 1);
    EXPECT_TRUE(ui.events.InInputScope(*ui.events.selectedObject()));
}

TEST(FocusAndOverlayTest, EnterPressesTheDefaultAndTheBackKeyTheCancelOfTheTopmostOverlay) {
    UiTestScene ui;
    int okClicks = 0, cancelClicks = 0, innerCancel = 0, behind = 0;
    UiTestScene::ButtonBox(*ui.canvas, "Behind", {0, 0, 540, 960}, behind);
    Object& dialog = UiTestScene::Box(*ui.canvas, "Dialog", {40, 300, 460, 400});
    dialog.AddComponent<Image>();
    auto& overlay = dialog.AddComponent<Overlay>();
    overlay.defaultButton = UiTestScene::ButtonBox(dialog, "Ok", {260, 20, 180, 64}, okClicks);
    overlay.cancelButton = UiTestScene::ButtonBox(dialog, "Cancel", {20, 20, 180, 64}, cancelClicks);
    // A second one inside the first: the topmost while both are shown.
    Object& inner = UiTestScene::Box(dialog, "Inner", {40, 120, 380, 260});
    inner.AddComponent<Image>();
    inner.AddComponent<Overlay>().cancelButton = UiTestScene::ButtonBox(inner, "Close", {100, 20, 180, 64},
                                                                        innerCancel);
    Object& picker = UiTestScene::Box(*ui.canvas, "Picker", {0, 0, 540, 200});
    picker.AddComponent<Image>();
    picker.AddComponent<Overlay>().hideOnBack = true;
    picker.SetActive(false);
    auto& app = ui.canvas->AddComponent<BackListener>();
    ui.rt.Frame();

    EXPECT_EQ(ui.events.TopmostOverlay(), &inner);
    Press(ui, {Key::Enter});  // the inner one has no default button, and the outer one's is not in reach
    EXPECT_EQ(okClicks, 0);
    ui.rt.input().QueueKeyDown(Key::Back);  // as a test or a host that queues the key itself
    ui.rt.Frame();
    EXPECT_EQ(innerCancel, 1);
    EXPECT_EQ(app.heard, 0) << "the key was taken";
    inner.SetActive(false);
    ui.rt.Frame();
    Press(ui, {Key::Enter});
    EXPECT_EQ(okClicks, 1);
    Press(ui, {Key::Back});
    EXPECT_EQ(cancelClicks, 1);
    // With the focus on a control that takes Enter, Enter is that control's.
    Press(ui, {Key::Tab});
    ASSERT_EQ(Focus(ui), "Cancel");
    Press(ui, {Key::Enter});
    EXPECT_EQ(cancelClicks, 2);
    EXPECT_EQ(okClicks, 1);
    // Without a cancel button the back key hides the overlay when asked to, and else goes on.
    picker.SetActive(true);
    ui.rt.Frame();
    Press(ui, {Key::Back});
    EXPECT_FALSE(picker.activeSelf());
    EXPECT_EQ(app.heard, 0);
    overlay.cancelButton.reset();
    ui.events.KeyDown(Key::Back);
    ui.rt.Frame();
    EXPECT_EQ(app.heard, 1) << "left to the app";
    EXPECT_TRUE(ui.rt.input().GetKey(Key::Back)) << "held until let go";
    ui.events.KeyUp(Key::Back);
    ui.rt.Frame();
    EXPECT_FALSE(ui.rt.input().GetKey(Key::Back));
    EXPECT_EQ(behind, 0);
}

TEST(FocusAndOverlayTest, TabFollowsReadingOrderAndSkipsWhatIsCoveredOrOffTheScreen) {
    UiTestScene ui;
    int n = 0;
    // Made out of reading order: the bottom row first, right to left, then the top row.
    for (const auto& [name, x, y] : std::vector<std::tuple<std::string, float, float>>{
             {"C3", 380, 100}, {"C2", 200, 110}, {"C1", 20, 90}, {"A2", 300, 800}, {"A1", 20, 810}}) {
        UiTestScene::ButtonBox(*ui.canvas, name, {x, y, 140, 80}, n);
    }
    UiTestScene::ButtonBox(*ui.canvas, "B1", {20, 450, 500, 80}, n);
    UiTestScene::ButtonBox(*ui.canvas, "Covered", {200, 600, 140, 80}, n);
    UiTestScene::ImageBox(*ui.canvas, "Cover", {180, 580, 200, 120});
    UiTestScene::ButtonBox(*ui.canvas, "OffScreen", {-400, 600, 140, 80}, n);
    auto& off = UiTestScene::ButtonBox(*ui.canvas, "NotNavigable", {380, 600, 140, 80}, n);
    off.navigation.mode = Selectable::Navigation::Mode::None;
    ui.rt.Frame();

    std::vector<std::string> order;
    for (Selectable* s : ui.events.FocusOrder()) order.push_back(s->object().name);
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "B1", "C1", "C2", "C3"}));
    std::vector<std::string> tabs, back;
    for (int i = 0; i < 7; ++i) {
        Press(ui, {Key::Tab});
        tabs.push_back(Focus(ui));
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{"A1", "A2", "B1", "C1", "C2", "C3", "A1"}));
    for (int i = 0; i < 3; ++i) {
        Press(ui, {Key::ShiftTab});
        back.push_back(Focus(ui));
    }
    EXPECT_EQ(back, (std::vector<std::string>{"C3", "C2", "C1"}));
    // Arrows go to the nearest one that can take the focus in their direction.
    Press(ui, {Key::Right});
    EXPECT_EQ(Focus(ui), "C2");
    Press(ui, {Key::Up});
    EXPECT_EQ(Focus(ui), "B1");
    Press(ui, {Key::Up});
    EXPECT_EQ(Focus(ui), "A2") << "not the covered one straight above";
    Press(ui, {Key::Left});
    EXPECT_EQ(Focus(ui), "A1");
    EXPECT_EQ(n, 0);
}

TEST(FocusAndOverlayTest, ArrowsStepASliderAndTheFocusRingSurroundsTheFocus) {
    UiTestScene ui;
    auto& o = UiTestScene::Box(*ui.canvas, "Slider", {20, 400, 500, 60});
    o.AddComponent<Image>();
    auto& slider = o.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.SetValue(5);
    int clicks = 0;
    UiTestScene::ButtonBox(*ui.canvas, "Below", {20, 100, 500, 80}, clicks);
    ui.rt.Frame();
    EXPECT_EQ(ui.events.focusRing(), nullptr) << "made only once needed";
    Press(ui, {Key::Tab, Key::Right, Key::Right, Key::Left, Key::Right, Key::Right});
    EXPECT_EQ(Focus(ui), "Slider");
    EXPECT_EQ(slider.value(), 8);
    Press(ui, {Key::Down});  // across it: to the next control below
    EXPECT_EQ(Focus(ui), "Below");

    // The ring: two bands just outside the focused control, over everything, taking no hits.
    Object* ring = ui.events.focusRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeSelf());
    const UIFrame& frame = ui.events.CurrentFrame();
    const UIElement* outerTop = frame.Find(ring->FindChild("Outer")->FindChild("Top"));
    const UIElement* innerLeft = frame.Find(ring->FindChild("Inner")->FindChild("Left"));
    ASSERT_TRUE(outerTop && innerLeft);
    EXPECT_NEAR(outerTop->worldRect.y, 180 + EventSystem::kRingInnerWidth, 0.01f);
    EXPECT_NEAR(outerTop->worldRect.height, EventSystem::kRingOuterWidth, 0.01f);
    EXPECT_NEAR(outerTop->worldRect.width, 500 + 2 * (EventSystem::kRingInnerWidth + EventSystem::kRingOuterWidth),
                0.01f);
    EXPECT_NEAR(innerLeft->worldRect.x, 20 - EventSystem::kRingInnerWidth, 0.01f);
    EXPECT_TRUE(frame.elements().back().object->IsChildOf(*ring)) << "drawn last";
    ui.TapAndRun({270, 140});
    EXPECT_EQ(clicks, 1) << "the ring takes no hits";
    // A pointer press hides the ring; the keyboard brings it back.
    EXPECT_FALSE(ring->activeSelf());
    Press(ui, {Key::Up});
    EXPECT_TRUE(ring->activeSelf());
}

TEST(FocusAndOverlayTest, TheFocusScrollsIntoViewAndAListOpensWithTheChosenOption) {
    UiTestScene ui;
    Object& view = UiTestScene::Box(*ui.canvas, "View", {0, 500, 540, 300});
    view.AddComponent<Image>();
    view.AddComponent<RectMask>();
    auto& scroll = view.AddComponent<ScrollRect>();
    Object& content = view.AddChild("Content");
    content.rect.anchorMin = {0, 1};
    content.rect.anchorMax = {1, 1};
    content.rect.pivot = {0.5f, 1};
    content.AddComponent<VerticalLayoutGroup>();
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    scroll.content = content;
    int clicks = 0;
    for (int i = 0; i < 8; ++i) UiTestScene::ButtonBox(content, "Row" + std::to_string(i), {0, 0, 540, 100}, clicks);
    auto& d = UiTestScene::Box(*ui.canvas, "Day", {100, 100, 300, 60}).AddComponent<Dropdown>();
    d.object().AddComponent<Image>();
    d.AddOptions({"Monday", "Tuesday", "Wednesday"});
    d.SetValueWithoutNotify(1);
    ui.rt.Frame();

    // The rows come in reading order, the view's together, and each scrolls into view.
    for (int i = 0; i < 8; ++i) {
        Press(ui, {Key::Tab});
        ASSERT_EQ(Focus(ui), "Row" + std::to_string(i));
        EXPECT_TRUE(ui.events.Reaches(*ui.events.selectedObject())) << i;
    }
    Press(ui, {Key::Tab});
    ASSERT_EQ(Focus(ui), "Day");
    // Enter opens the list with its chosen option focused; Down and Enter pick the next one.
    Press(ui, {Key::Enter});
    ASSERT_TRUE(d.isExpanded());
    EXPECT_EQ(Focus(ui), "Item 1: Tuesday");
    Press(ui, {Key::Tab, Key::Tab, Key::Tab});
    EXPECT_TRUE(ui.events.selectedObject()->IsChildOf(*d.listObject())) << "the list keeps the focus";
    Press(ui, {Key::Up, Key::Up, Key::Up, Key::Down, Key::Down, Key::Enter});
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(Focus(ui), "Day") << "back where the list was opened";
    Press(ui, {Key::Space, Key::Back});
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(Focus(ui), "Day");
    EXPECT_EQ(clicks, 0);
}

// A view of text (rows that take no focus) with its bar, and an OK button under it: the bar is a
// stop of Tab only where it is the keyboard's way to scroll and there is something to scroll;
// there the arrows scroll the view.
TEST(FocusAndOverlayTest, AScrollbarIsAKeyboardStopOnlyWhereItScrollsText) {
    struct Case {
        const char* name;
        bool keyboardScrolls;
        int rows;
        bool stops;
    };
    for (const Case c : {Case{"a long text", true, 8, true}, Case{"a short text", true, 2, false},
                         Case{"a list's bar", false, 8, false}}) {
        UiTestScene ui;
        Object& view = UiTestScene::Box(*ui.canvas, "View", {0, 500, 500, 300});
        view.AddComponent<Image>();
        view.AddComponent<RectMask>();
        auto& scroll = view.AddComponent<ScrollRect>();
        Object& content = view.AddChild("Content");
        content.rect.anchorMin = {0, 1};
        content.rect.anchorMax = {1, 1};
        content.rect.pivot = {0.5f, 1};
        content.AddComponent<VerticalLayoutGroup>();
        content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        scroll.content = content;
        for (int i = 0; i < c.rows; ++i) UiTestScene::ImageBox(content, "Line" + std::to_string(i), {0, 0, 500, 100});
        auto& track = UiTestScene::ImageBox(*ui.canvas, "Bar", {510, 500, 20, 300});
        auto& bar = track.object().AddComponent<Scrollbar>();
        bar.keyboardScrolls = c.keyboardScrolls;
        Object& handle = track.object().AddChild("Handle");
        handle.rect.Fill();
        handle.AddComponent<Image>();
        bar.handleRect = handle;
        scroll.verticalScrollbar = bar;
        int ok = 0;
        UiTestScene::ButtonBox(*ui.canvas, "OK", {100, 100, 200, 80}, ok);
        ui.rt.Frame();
        ui.rt.Frame();

        std::vector<std::string> stops;
        for (int i = 0; i < 4; ++i) {
            Press(ui, {Key::Tab});
            stops.push_back(Focus(ui));
        }
        const bool barStops = std::find(stops.begin(), stops.end(), "Bar") != stops.end();
        EXPECT_EQ(barStops, c.stops) << c.name;
        EXPECT_NE(std::find(stops.begin(), stops.end(), "OK"), stops.end()) << c.name;
        if (!c.stops) continue;
        while (Focus(ui) != "Bar") Press(ui, {Key::Tab});
        const float top = scroll.verticalNormalizedPosition();
        Press(ui, {Key::Down, Key::Down});
        EXPECT_LT(scroll.verticalNormalizedPosition(), top - 0.2f) << "Down scrolls the text on";
        EXPECT_EQ(Focus(ui), "Bar") << "the arrows stay on the bar";
        Press(ui, {Key::Up, Key::Up, Key::Up});
        EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), top) << "Up scrolls back to the top";
    }
}

}  // namespace
