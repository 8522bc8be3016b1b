#pragma once
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Graphic;
class Text;

// A single-line text input. Selecting it (a tap, or keyboard navigation) starts an edit with
// the whole text selected, so the first typed character replaces it; typed text is appended
// at the end, checked character by character against the content type and the character
// limit (counted in Unicode code points, so a multi-byte character is never split);
// Backspace removes the last character (or the whole selected text). Enter, or losing the
// selection, ends the edit and raises onEndEdit. onValueChanged follows every change made by
// typing or SetText, never SetTextWithoutNotify. Passwords and PINs show one asterisk per
// character in the text component; the placeholder shows while the text is empty.
class InputField : public Selectable, public ITextInputHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
    };

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    bool readOnly = false;
    std::string asteriskChar = "*";
    // Shows one asteriskChar per character whatever the content type (a PIN of letters and
    // digits); SetMasked refreshes the shown text.
    bool masked = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    // Enter ends the edit as a submission: raised after onEndEdit, never on a lost selection.
    Event<const std::string&> onSubmit;

    const std::string& text() const { return text_; }
    // Sets the text, cut to the character limit.
    void SetText(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
    std::string displayText() const;
    void SetMasked(bool on) {
        masked = on;
        UpdateLabel();
    }

    bool isFocused() const { return focused_; }
    // The caret of the focused field blinks: shown for the first 0.55 s of every second of the
    // frame clock. A front end draws it then, and while a field has the focus wakes for its next
    // change as for a scheduled moment.
    static bool CaretShownAt(double time);
    static double NextCaretChange(double time);
    void ActivateInputField();
    void DeactivateInputField();

    // The character as this field would take it after `before`, or 0 when it is refused.
    char32_t Validate(char32_t c, std::u32string_view before) const;

    bool OnTextInput(std::string_view utf8) override;
    bool OnKeyInput(Key key) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnCreate() override;
    void OnDisable() override;

private:
    void Set(const std::string& value, bool notify);
    void UpdateLabel();
    std::string text_;
    bool focused_ = false;
    bool allSelected_ = false;
};

}  // namespace Engine
