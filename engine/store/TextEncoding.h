#pragma once
#include <string>
#include <string_view>

namespace Engine {

// Conversions between UTF-8 bytes and 16-bit text units, and the reading of a text file's
// byte-order mark.
class TextEncoding {
public:
    // False when the bytes are not valid UTF-8 (overlong forms and encoded surrogates included).
    static bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
    // A half of a surrogate pair that has no partner becomes U+FFFD.
    static std::string Utf16ToUtf8(std::u16string_view units);

    // Turns a file's bytes into UTF-8 text in place: a UTF-8, UTF-16 or UTF-32 byte-order mark
    // is honoured and removed, bytes without one are taken as UTF-8 as they stand. False, with a
    // description, when the bytes do not fit the encoding their mark names.
    static bool DecodeFileText(std::string& text, std::string& error);
};

}  // namespace Engine
