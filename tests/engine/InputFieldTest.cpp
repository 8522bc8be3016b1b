/*
 * Drives a text input end to end: simulated taps, typed text and key presses go in through the
 * test scene's events, and the checks read the stored text, the drawn label and the notifications
 * raised. Field builds one input per test and records its change and end-of-edit notifications in
 * order. Input reaches the field only once a tap has focused it, so tests tap before they type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// The subscriptions made in the constructor capture this, so a Field must stay where it was built
// and not be copied or moved.
struct Field {
    UiTestScene ui;
    InputField* field = nullptr;
    Text* label = nullptr;
    std::vector<std::string> changes, ends;

    Field(InputField::ContentType type, int limit) {
        auto& o = UiTestScene::Box(*ui.canvas, "Input", {0, 0, 300, 50});
        o.AddComponent<Image>();
        label = &UiTestScene::Box(o, "Text", {0, 0, 300, 50}).AddComponent<Text>();
        // The label covers the same 300 x 50 box as the input, so it is kept out of hit testing
        // and the tap falls on the input itself.
        label->raycastTarget = false;
        field = &o.AddComponent<InputField>();
        field->contentType = type;
        field->characterLimit = limit;
        field->textComponent = label;
        field->onValueChanged.Subscribe([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.Subscribe([this](const std::string& t) { ends.push_back(t); });
    }
    // Taps the field, types, presses Enter.
    std::string Type(const std::string& text) {
        // The centre of the 300 x 50 box.
        ui.TapAndRun({150, 25});
        ui.events.TypeText(text);
        ui.events.PressKey(Key::Enter);
        ui.rt.Frame();
        return field->text();
    }
};

TEST(InputFieldTest, ContentTypeAndCharacterLimitFilterTypedText) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        int limit;
        const char* typed;
        const char* expected;
    };
    // A refused character uses up none of the limit: the Pin "12a345" drops the "a", takes 1, 2, 3
    // and 4, then is full at 5. Integers keep a leading minus only, and an address loses its
    // second "@" and a dot that directly follows another.
    const Case cases[] = {
        {CT::Standard, 0, "Sam Lee", "Sam Lee"},
        {CT::Standard, 4, "Zoë💫xyz", "Zoë💫"},  // four code points, never half a character
        {CT::IntegerNumber, 0, "-12-3a4", "-1234"},
        {CT::DecimalNumber, 0, "1.5.2x", "1.52"},
        {CT::Alphanumeric, 0, "ab_c 9!", "abc9"},
        {CT::Pin, 4, "12a345", "1234"},
        {CT::Name, 0, "  anna  MARIA", "Anna Maria"},
        {CT::EmailAddress, 0, "a@b@c..d", "a@bc.d"},
    };
    for (const Case& c : cases) {
        Field f(c.type, c.limit);
        EXPECT_EQ(f.Type(c.typed), c.expected) << c.typed;
        EXPECT_EQ(f.ends, std::vector<std::string>{c.expected}) << c.typed;
    }
}

TEST(InputFieldTest, TypingReplacesTheSelectedTextAndBackspaceRemovesWholeCharacters) {
    Field f(InputField::ContentType::Password, 0);
    f.field->SetTextWithoutNotify("old");
    EXPECT_TRUE(f.changes.empty());
    f.ui.TapAndRun({150, 25});
    EXPECT_TRUE(f.field->isFocused());
    // The tap selected "old", so the first letter replaces it and the first change reads "n", not
    // "oldn".
    f.ui.events.TypeText("né");
    // The "é" takes two bytes in UTF-8, and one Backspace must remove both.
    f.ui.events.PressKey(Key::Backspace);
    f.ui.events.TypeText("w");
    f.ui.rt.Frame();
    EXPECT_EQ(f.field->text(), "nw");
    EXPECT_EQ(f.changes, (std::vector<std::string>{"n", "né", "n", "nw"}));
    // One mask sign for each character of "nw"; the stored text stays readable.
    EXPECT_EQ(f.label->text, "**");
    // Tapping elsewhere ends the edit; typing then goes nowhere.
    f.ui.TapAndRun({500, 900});
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ends, std::vector<std::string>{"nw"});
    f.ui.events.TypeText("zz");
    f.ui.rt.Frame();
    EXPECT_EQ(f.field->text(), "nw");
}

TEST(InputFieldTest, TappingAFieldAgainAfterEnterStartsANewEdit) {
    Field f(InputField::ContentType::Standard, 0);
    EXPECT_EQ(f.Type("first"), "first");
    EXPECT_FALSE(f.field->isFocused());
    // The field is still the selected element; a second tap must still open it for typing.
    EXPECT_EQ(f.Type("second"), "second");
    EXPECT_EQ(f.ends, (std::vector<std::string>{"first", "second"}));
}

// A PIN of letters and digits is shown masked, and only Enter submits it: a tap elsewhere (the
// eye that shows it) ends the edit without submitting.
TEST(InputFieldTest, EnterSubmitsALostSelectionOnlyEndsTheEditAndAMaskHidesAnyContent) {
    Field f(InputField::ContentType::Alphanumeric, 0);
    std::vector<std::string> submits;
    f.field->onSubmit.Subscribe([&](const std::string& t) { submits.push_back(t); });
    f.field->asteriskChar = "\u2022";
    f.field->SetMasked(true);
    f.ui.TapAndRun({150, 25});
    f.ui.events.TypeText("ab1");
    f.ui.rt.Frame();
    // Alphanumeric content is not masked by its type, so these three bullets come from SetMasked
    // alone.
    EXPECT_EQ(f.label->text, "\u2022\u2022\u2022");
    f.ui.TapAndRun({500, 900});
    EXPECT_EQ(f.ends, std::vector<std::string>{"ab1"});
    EXPECT_TRUE(submits.empty());
    f.field->SetMasked(false);
    // Unmasking redraws the label at once, with no frame in between.
    EXPECT_EQ(f.label->text, "ab1");
    EXPECT_EQ(f.Type("cd2"), "cd2");
    EXPECT_EQ(submits, std::vector<std::string>{"cd2"});
    EXPECT_EQ(f.ends, (std::vector<std::string>{"ab1", "cd2"}));
}

TEST(InputFieldTest, SetTextCutsToTheLimitAndNotifiesOnlyOnChange) {
    Field f(InputField::ContentType::Standard, 3);
    f.field->SetText("🌟🌟🌟🌟");
    EXPECT_EQ(f.field->text(), "🌟🌟🌟");
    // Equal to the text already cut to three, so no second change is raised.
    f.field->SetText("🌟🌟🌟");
    EXPECT_EQ(f.changes.size(), 1u);
    f.field->interactable = false;
    f.ui.TapAndRun({150, 25});
    EXPECT_FALSE(f.field->isFocused());
}

}  // namespace
