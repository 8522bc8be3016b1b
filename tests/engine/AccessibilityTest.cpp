/*
 * Checks the accessibility tree that AccessibilitySystem derives from a UI scene: which objects
 * become nodes, what each node says, and which changes are handed on. Each test that needs a scene
 * builds its controls on a canvas, runs a frame so the system can bring the tree up to date, then
 * looks up nodes by object or compares the whole list of names. Because the tree follows the scene
 * only when a frame runs, an edit has to be followed by a frame before it can be read back.
 * Changes and announcements are queues that reading empties, so the order of the take calls
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace Engine;

namespace {

// The base class is constructed before the members, so its runtime already exists when the system
// is added to it. The scene keeps only a reference to the system.
struct A11yScene : UiTestScene {
    AccessibilitySystem& a11y;
    A11yScene() : a11y(rt.AddSystem<AccessibilitySystem>(rt)) {}

    // The rect is relative to the parent. The returned Text lets a test edit the words later or
    // hand it to a control as its caption, placeholder or label.
    Text& Label(Object& parent, const std::string& name, const std::string& text, Rect r) {
        auto& t = Box(parent, name, r).AddComponent<Text>();
        t.text = text;
        return t;
    }
    // Runs a frame before the lookup, so edits made just before the call count. The result is null
    // when the object has no node. Look a node up again after later frames rather than keeping the
    // pointer, since a frame may build the tree again.
    const AccessibleNode* Node(const Object& o) {
        rt.Frame();
        return a11y.tree().FindObject(o);
    }
    // Returns copies in tree order, so comparing the list checks order and absence as well as the
    // names themselves.
    std::vector<std::string> Names() {
        rt.Frame();
        std::vector<std::string> out;
        for (const AccessibleNode& n : a11y.tree().nodes()) out.push_back(n.name);
        return out;
    }
};

// Describes its object as a star cell would.
struct CellDescriber : Component, IAccessibleDescriber {
    bool given = false;
    // Replaces just the name, which lets a button without any label or Accessible component still
    // have one.
    void DescribeAccessible(AccessibleNode& node) const override {
        node.name = std::string("Brush teeth, Tuesday") + (given ? ", star given" : "");
    }
};

TEST(AccessibilityTest, EachControlHasItsRoleNameStateAndActions) {
    A11yScene ui;
    int clicks = 0;
    Button& save = UiTestScene::ButtonBox(*ui.canvas, "Save", {10, 10, 100, 40}, clicks);
    // The line break must come out as a single space: the node is expected to be named "Save
    // changes".
    ui.Label(save.object(), "Label", "Save\nchanges", {0, 0, 100, 40});
    Button& off = UiTestScene::ButtonBox(*ui.canvas, "Off", {10, 60, 100, 40}, clicks);
    off.interactable = false;
    off.object().AddComponent<Accessible>().name = "Delete";

    auto& group = ui.canvas->AddComponent<ToggleGroup>();
    auto& radioObject = UiTestScene::Box(*ui.canvas, "Radio", {10, 110, 40, 40});
    radioObject.AddComponent<Image>();
    auto& radio = radioObject.AddComponent<Toggle>();
    // Membership of a group is what separates this toggle from the next one: it is reported as
    // Radio, the ungrouped one as CheckBox.
    radio.SetGroup(&group);
    ui.Label(radioObject, "Label", "Weekly", {0, 0, 40, 40});
    auto& tickObject = UiTestScene::Box(*ui.canvas, "Tick", {60, 110, 40, 40});
    tickObject.AddComponent<Image>();
    auto& tick = tickObject.AddComponent<Toggle>();
    tick.graphic = &UiTestScene::ImageBox(tickObject, "Checkmark", {5, 5, 30, 30});
    tick.graphic->SetEnabled(false);
    tickObject.AddComponent<Accessible>().name = "Sound";

    auto& sliderObject = UiTestScene::Box(*ui.canvas, "Hour", {10, 160, 200, 20});
    sliderObject.AddComponent<Image>();
    auto& slider = sliderObject.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 23;
    slider.wholeNumbers = true;
    slider.SetValue(8);
    sliderObject.AddComponent<Accessible>().name = "Hour";

    auto& fieldObject = UiTestScene::Box(*ui.canvas, "Pin", {10, 200, 200, 40});
    fieldObject.AddComponent<Image>();
    auto& field = fieldObject.AddComponent<InputField>();
    field.textComponent = &ui.Label(fieldObject, "Text", "", {0, 0, 200, 40});
    // The field gets no Accessible component, so its expected name comes from this placeholder,
    // even though the field holds text by then.
    field.placeholder = &ui.Label(fieldObject, "Placeholder", "Enter the PIN", {0, 0, 200, 40});
    field.contentType = InputField::ContentType::Pin;
    // Two characters in a Pin field must be reported as two asterisks, so the length is exposed
    // but not the digits.
    field.SetText("12");

    auto& dropObject = UiTestScene::Box(*ui.canvas, "Day", {10, 250, 200, 40});
    dropObject.AddComponent<Image>();
    auto& drop = dropObject.AddComponent<Dropdown>();
    drop.captionText = &ui.Label(dropObject, "Caption", "", {0, 0, 200, 40});
    drop.AddOptions({"Monday", "Tuesday"});
    // Options count from zero, so 1 selects "Tuesday", which becomes the node's value while "Day"
    // stays its name.
    drop.SetValue(1);
    dropObject.AddComponent<Accessible>().name = "Day";

    auto& heading = ui.Label(*ui.canvas, "Title", "Settings", {10, 300, 200, 40});
    heading.object().AddComponent<Accessible>().role = AccessibleRole::Heading;
    ui.Label(*ui.canvas, "Body", "Choose  a  day", {10, 350, 200, 40});
    UiTestScene::ImageBox(*ui.canvas, "Sparkle", {300, 300, 40, 40});  // decorative: left out
    auto& picture = UiTestScene::ImageBox(*ui.canvas, "Icon", {300, 350, 40, 40});
    auto& meaning = picture.object().AddComponent<Accessible>();
    meaning.role = AccessibleRole::Image;
    meaning.name = "A cat";
    auto& hidden = UiTestScene::Box(*ui.canvas, "Decoration", {300, 400, 100, 100});
    // Hiding applies to the whole subtree: the text added below this box must be missing from the
    // names too.
    hidden.AddComponent<Accessible>().hidden = true;
    ui.Label(hidden, "Words", "never read", {0, 0, 100, 100});
    ui.rt.Frame();

    const AccessibleNode* n = ui.Node(save.object());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->role, AccessibleRole::Button);
    EXPECT_EQ(n->name, "Save changes");
    EXPECT_EQ(n->actions, kActionPress);
    EXPECT_FALSE(n->disabled);
    EXPECT_EQ(n->bounds, (Rect{10, 10, 100, 40}));
    n = ui.Node(off.object());
    EXPECT_EQ(n->name, "Delete");
    EXPECT_TRUE(n->disabled);
    n = ui.Node(radioObject);
    EXPECT_EQ(n->role, AccessibleRole::Radio);
    EXPECT_EQ(n->name, "Weekly");
    EXPECT_TRUE(n->checkable);
    EXPECT_TRUE(n->checked);  // the group's first frame turned it on
    n = ui.Node(tickObject);
    EXPECT_EQ(n->role, AccessibleRole::CheckBox);
    EXPECT_FALSE(n->checked);
    tick.SetIsOn(true);
    EXPECT_TRUE(ui.Node(tickObject)->checked);
    n = ui.Node(sliderObject);
    EXPECT_EQ(n->role, AccessibleRole::Slider);
    EXPECT_EQ(n->value, "8");
    EXPECT_EQ(n->valueMax, 23);
    // An exact match, so a slider must not offer the press action as well.
    EXPECT_EQ(n->actions, kActionIncrement | kActionDecrement);
    n = ui.Node(fieldObject);
    EXPECT_EQ(n->role, AccessibleRole::TextField);
    EXPECT_EQ(n->name, "Enter the PIN");
    EXPECT_EQ(n->value, "**");
    EXPECT_TRUE(n->masked);
    n = ui.Node(dropObject);
    EXPECT_EQ(n->role, AccessibleRole::ComboBox);
    EXPECT_EQ(n->name, "Day");
    EXPECT_EQ(n->value, "Tuesday");
    EXPECT_FALSE(n->expanded);
    EXPECT_EQ(ui.Node(heading.object())->role, AccessibleRole::Heading);
    EXPECT_EQ(ui.Node(picture.object())->name, "A cat");
    // The texts inside controls are their names, not nodes of their own; nothing decorative.
    EXPECT_EQ(ui.Names(), (std::vector<std::string>{"Save changes", "Delete", "Weekly", "Sound", "Hour",
                                                    "Enter the PIN", "Day", "Settings", "Choose a day", "A cat"}));
}

TEST(AccessibilityTest, SymbolsAreDecorationAndALabelNamesItsControl) {
    // Blank text and pure symbols say nothing, while one letter or digit is enough, in any of the
    // scripts tried here and also beside an emoji.
    for (const char* text : {"✕", "⭐", "☰ > > >", "👁️", "© ★", "", "  "})
        EXPECT_FALSE(SaysSomething(text)) << text;
    for (const char* text : {"i", "7", "📅 New week", "Ñ", "día", "Доброе", "✏ Tasks"})
        EXPECT_TRUE(SaysSomething(text)) << text;

    A11yScene ui;
    int clicks = 0;
    Button& remove = UiTestScene::ButtonBox(*ui.canvas, "Remove", {10, 10, 40, 40}, clicks);
    ui.Label(remove.object(), "Label", "✕", {0, 0, 40, 40});
    // The label is only a symbol and cannot name the button, so the name is given explicitly.
    remove.object().AddComponent<Accessible>().name = "Remove Tidy my room";
    Text& caption = ui.Label(*ui.canvas, "SoundLabel", "Sound", {10, 100, 200, 40});
    auto& switchObject = UiTestScene::Box(*ui.canvas, "Switch", {300, 100, 80, 40});
    switchObject.AddComponent<Image>();
    switchObject.AddComponent<Toggle>();
    auto& acc = switchObject.AddComponent<Accessible>();
    acc.role = AccessibleRole::Switch;
    // The caption names the switch but also stays a node of its own, which is why "Sound" is
    // expected twice in the list.
    acc.label = &caption;
    auto& own = UiTestScene::Box(*ui.canvas, "Version", {10, 200, 200, 40});
    own.AddComponent<Text>().text = "Version 1.2";
    // Text and button share one object here and must give one node, named by that object's own
    // text.
    own.AddComponent<Button>();
    ui.Label(*ui.canvas, "Arrow", "👇", {10, 300, 40, 40});
    Text& task = ui.Label(*ui.canvas, "Task", "Play nicely", {10, 400, 200, 40});
    Button& add = UiTestScene::ButtonBox(*ui.canvas, "Add", {300, 400, 40, 40}, clicks);
    auto& addName = add.object().AddComponent<Accessible>();
    addName.label = &task;
    // The label's text takes the place of {0}: "Play nicely" gives "Añadir Play nicely".
    addName.labelFormat = "Añadir {0}";
    EXPECT_EQ(ui.Names(), (std::vector<std::string>{"Remove Tidy my room", "Sound", "Sound", "Version 1.2",
                                                    "Play nicely", "Añadir Play nicely"}));
    EXPECT_EQ(ui.Node(switchObject)->role, AccessibleRole::Switch);
    // The switch holds a link to the caption, not a copy of its words, so the new text must show
    // after the next frame.
    caption.text = "Sonido";
    EXPECT_EQ(ui.Node(switchObject)->name, "Sonido");
}

TEST(AccessibilityTest, NothingBehindAPopUpsScrimOrOffTheScreenIsInTheTree) {
    A11yScene ui;
    int clicks = 0;
    Button& behind = UiTestScene::ButtonBox(*ui.canvas, "Behind", {10, 10, 100, 40}, clicks);
    ui.Label(behind.object(), "Label", "Charts", {0, 0, 100, 40});
    // Starts at x 600, beyond the 540 units of the screen's width, so it gets no node.
    ui.Label(*ui.canvas, "Far", "Off the screen", {600, 10, 100, 40});
    ui.rt.Frame();
    ASSERT_TRUE(ui.Node(behind.object()));
    EXPECT_EQ(ui.Names(), std::vector<std::string>{"Charts"});

    // Sorting order 5 puts this canvas above the first one, so its scrim covers the button there.
    Object& popup = ui.MakeCanvas("Popup", 5);
    auto& scrim = UiTestScene::ImageBox(popup, "Scrim", {0, 0, 540, 960});
    scrim.color = {0, 0, 0, 0.5f};
    auto& card = UiTestScene::ImageBox(popup, "Card", {50, 300, 440, 300});
    auto& dialog = card.object().AddComponent<Accessible>();
    dialog.role = AccessibleRole::Dialog;
    dialog.modal = true;
    auto& title = ui.Label(card.object(), "Title", "Goal reached", {0, 250, 440, 50});
    title.object().AddComponent<Accessible>().role = AccessibleRole::Heading;
    Button& close = UiTestScene::ButtonBox(card.object(), "Close", {20, 20, 100, 40}, clicks);
    ui.Label(close.object(), "Label", "Close", {0, 0, 100, 40});
    EXPECT_FALSE(ui.Node(behind.object()));
    const AccessibleNode* d = ui.Node(card.object());
    ASSERT_TRUE(d);
    // The dialog was given no name and takes that of its heading. The heading keeps its own node,
    // so the title appears twice in the list.
    EXPECT_EQ(d->name, "Goal reached");
    EXPECT_TRUE(d->modal);
    // Copied out because the next lookup runs a frame.
    const std::uint64_t dialogId = d->id;
    EXPECT_EQ(ui.Node(close.object())->parent, dialogId);
    EXPECT_EQ(ui.Names(), (std::vector<std::string>{"Goal reached", "Goal reached", "Close"}));

    // A scrim that lets taps through covers nothing; a pop-up faded out is not read.
    auto& group = scrim.object().AddComponent<CanvasGroup>();
    // The dialog is still shown and modal at this point, yet the button behind returns: it is the
    // scrim's blocking that hides it, not the modal flag.
    group.blocksRaycasts = false;
    EXPECT_TRUE(ui.Node(behind.object()));
    auto& fade = card.object().AddComponent<CanvasGroup>();
    // The fade sits on the card but takes its title and close button out as well.
    fade.alpha = 0;
    EXPECT_EQ(ui.Names(), std::vector<std::string>{"Charts"});
}

TEST(AccessibilityTest, TheTreeIsBuiltAgainOnlyAfterAChangeAndOnlyTheChangedNodesAreHandedOn) {
    A11yScene ui;
    int clicks = 0;
    Button& a = UiTestScene::ButtonBox(*ui.canvas, "A", {10, 10, 100, 40}, clicks);
    Text& label = ui.Label(a.object(), "Label", "One", {0, 0, 100, 40});
    Button& b = UiTestScene::ButtonBox(*ui.canvas, "B", {10, 60, 100, 40}, clicks);
    auto& describer = b.object().AddComponent<CellDescriber>();
    ui.rt.Frame();
    // The first take reports every node as changed, in tree order, so index 1 is the second
    // button.
    AccessibilityChanges first = ui.a11y.TakeChanges();
    ASSERT_EQ(first.changed.size(), 2u);
    EXPECT_EQ(first.changed[1].name, "Brush teeth, Tuesday");
    EXPECT_TRUE(first.reordered);

    // The baseline for the two idle frames below, which must neither build the tree again nor
    // queue a change.
    const auto builds = ui.a11y.builds();
    ui.rt.Frame();
    ui.rt.Frame();
    EXPECT_EQ(ui.a11y.builds(), builds);
    EXPECT_TRUE(ui.a11y.TakeChanges().empty());

    label.text = "Two";
    ui.rt.Frame();
    EXPECT_GT(ui.a11y.builds(), builds);
    AccessibilityChanges second = ui.a11y.TakeChanges();
    // Only the first button counts as changed. Its label is not a node, so the edit shows up as a
    // new name on the button.
    ASSERT_EQ(second.changed.size(), 1u);
    EXPECT_EQ(second.changed[0].name, "Two");
    EXPECT_TRUE(second.removed.empty());
    EXPECT_FALSE(second.reordered);

    // A describer's state shows once the drawing changes with it (a star cell's picture does).
    describer.given = true;
    b.object().GetComponent<Image>()->color = {1, 1, 0, 1};
    ui.rt.Frame();
    AccessibilityChanges third = ui.a11y.TakeChanges();
    ASSERT_EQ(third.changed.size(), 1u);
    EXPECT_EQ(third.changed[0].name, "Brush teeth, Tuesday, star given");

    a.object().SetActive(false);
    ui.rt.Frame();
    AccessibilityChanges fourth = ui.a11y.TakeChanges();
    EXPECT_TRUE(fourth.changed.empty());
    // A node's id equals its object's creation index, so a removed node can still be identified.
    // Losing a node also counts as a reordering, although no remaining node changed.
    EXPECT_EQ(fourth.removed, std::vector<std::uint64_t>{a.object().creationIndex()});
    EXPECT_TRUE(fourth.reordered);

    // The focus moving changes the node that has it and the one that had it.
    ui.events.SetSelectedObject(&b.object());
    ui.rt.Frame();
    AccessibilityChanges fifth = ui.a11y.TakeChanges();
    // Nothing had the focus before, so there is one changed node here rather than two.
    ASSERT_EQ(fifth.changed.size(), 1u);
    EXPECT_TRUE(fifth.changed[0].focused);

    AccessibilitySystem::Announce(ui.rt, "Star given");
    EXPECT_EQ(ui.a11y.TakeAnnouncements(), std::vector<std::string>{"Star given"});
    // Taking the announcements empties the queue, so each one is delivered once.
    EXPECT_TRUE(ui.a11y.TakeAnnouncements().empty());
}

}  // namespace
