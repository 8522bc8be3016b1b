/*
 * Runs an edit with two flags: focused_ says whether keys and text are taken, allSelected_ whether
 * the next input replaces the whole text. Selection drives them: a press selects the field,
 * OnSelect activates it, and OnDeselect or OnDisable ends the edit. Typed text passes Validate and
 * the limit one code point at a time, while SetText is only decoded and cut. A changed text_
 * reaches UpdateLabel before onValueChanged is raised, so listeners find the label current.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Engine {

namespace {
constexpr double kCaretShown = 0.55;
}  // namespace

bool InputField::CaretShownAt(double time) { return time - std::floor(time) < kCaretShown; }

// Gives the end of the current phase, strictly later than the given time: 3.2 leads to 3.55, and
// 3.7 to 4.0.
double InputField::NextCaretChange(double time) {
    const double second = std::floor(time);
    return time - second < kCaretShown ? second + kCaretShown : second + 1.0;
}

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters for names: ASCII letters and anything outside ASCII that is not a control character.
bool IsNameLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0xC0; }
// Case changes for ASCII letters only; an accented letter in a name stays as typed.
char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
}  // namespace

// Judges a character by what precedes it, which suffices because typing only appends. The result
// may differ from the input, so callers must store what is returned.
char32_t InputField::Validate(char32_t c, std::u32string_view before) const {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return 0;  // control characters, newlines
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password: return c;
        case ContentType::Pin: return IsDigit(c) ? c : 0;
        case ContentType::IntegerNumber:
            if (IsDigit(c)) return c;
            return c == '-' && before.empty() ? c : 0;
        case ContentType::DecimalNumber:
            if (IsDigit(c)) return c;
            if (c == '-') return before.empty() ? c : 0;
            if (c == '.') return before.find(U'.') == std::u32string_view::npos ? c : 0;
            return 0;
        case ContentType::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
        case ContentType::Name: {
            const char32_t last = before.empty() ? 0 : before.back();
            // A capital starts the text and follows a space, other letters become small: "o'NEIL"
            // turns into "O'neil", as an apostrophe starts no new word.
            if (IsNameLetter(c)) return (last == 0 || last == ' ') ? Upper(c) : Lower(c);
            // A separator needs a letter before it, so none comes first and no two stand together.
            if (c == ' ' || c == '\'') return (last != 0 && last != ' ' && last != '\'') ? c : 0;
            return 0;
        }
        case ContentType::EmailAddress: {
            if (IsDigit(c) || IsAsciiLetter(c)) return c;
            if (c == '@') return before.find(U'@') == std::u32string_view::npos ? c : 0;
            static constexpr std::u32string_view allowed = U"!#$%&'*+-/=?^_`{|}~.";
            if (allowed.find(c) == std::u32string_view::npos) return 0;
            if (c == '.' && (before.empty() || before.back() == '.')) return 0;
            return c;
        }
    }
    return 0;
}

void InputField::Set(const std::string& value, bool notify) {
    std::string next = Utf8::Encode(Utf8::Decode(value));  // malformed bytes are dropped
    if (characterLimit > 0) next = Utf8::Truncate(next, static_cast<size_t>(characterLimit));
    // The comparison follows the cut: with limit 4, setting "abcdef" over "abcd" changes nothing
    // and raises nothing.
    if (next == text_) return;
    text_ = std::move(next);
    UpdateLabel();
    if (notify) onValueChanged.Raise(text_);
}

std::string InputField::displayText() const {
    if (masked || contentType == ContentType::Password || contentType == ContentType::Pin) {
        std::string masked;
        for (size_t i = 0, n = Utf8::CountCodePoints(text_); i < n; ++i) masked += asteriskChar;
        return masked;
    }
    return text_;
}

// Assigning contentType, asteriskChar or masked directly does not refresh the label; it follows at
// the next call here.
void InputField::UpdateLabel() {
    if (Text* t = textComponent.get()) t->text = displayText();
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    allSelected_ = !text_.empty();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Both flags are cleared before the event, so a handler that calls this again returns at once
    // and onEndEdit is not raised twice.
    focused_ = false;
    allSelected_ = false;
    onEndEdit.Raise(text_);
}

bool InputField::OnTextInput(std::string_view utf8) {
    if (!focused_ || readOnly) return false;
    // text_ is decoded afresh for each character, since the previous one, or a handler of its
    // event, may have changed it. With limit 3 and "ab" held, typing "cde" adds only "c".
    for (char32_t c : Utf8::Decode(utf8)) {
        std::u32string before;
        if (!allSelected_) {
            const auto cps = Utf8::Decode(text_);
            before.assign(cps.begin(), cps.end());
        }
        // While everything is selected, before is empty: a minus can start the replacing number,
        // and the old length does not count towards the limit. A refused character leaves the
        // selection intact.
        const char32_t accepted = Validate(c, before);
        if (!accepted) continue;
        if (characterLimit > 0 && before.size() >= static_cast<size_t>(characterLimit)) continue;
        allSelected_ = false;
        before.push_back(accepted);
        text_ = Utf8::Encode(std::vector<char32_t>(before.begin(), before.end()));
        UpdateLabel();
        onValueChanged.Raise(text_);
    }
    // Input counts as handled even when every character was refused.
    return true;
}

bool InputField::OnKeyInput(Key key) {
    if (!focused_) return false;
    switch (key) {
        case Key::Backspace:
            if (readOnly) return true;
            if (allSelected_) {
                allSelected_ = false;
                if (!text_.empty()) {
                    text_.clear();
                    UpdateLabel();
                    onValueChanged.Raise(text_);
                }
            } else if (Utf8::PopBack(text_)) {
                UpdateLabel();
                onValueChanged.Raise(text_);
            }
            return true;
        case Key::Enter: {
            // Copied first because onEndEdit handlers run inside the next call and may change
            // text_; onSubmit still carries what was entered.
            const std::string submitted = text_;
            DeactivateInputField();
            onSubmit.Raise(submitted);
            return true;
        }
        default: return false;
    }
}

void InputField::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // A tap focuses a field even when keyboard navigation skips it, and starts a new edit on a
    // field that is still selected after its last edit ended (Enter).
    if (!IsInteractable()) return;
    if (!IsSelected()) Select();
    else ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnCreate() {
    Selectable::OnCreate();
    UpdateLabel();
}

void InputField::OnDisable() {
    // A field disabled in mid-edit still raises onEndEdit.
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace Engine
