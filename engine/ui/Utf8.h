#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The app's one UTF-8 encoder and decoder (text input, text layout, and the file readers'
// conversions all use it): lengths in code points, never splitting a sequence.
class Utf8 {
public:
    // The length of the well-formed sequence that starts at byte i, with its code point in cp;
    // 0 when the bytes there are malformed (overlong forms and encoded surrogates included).
    static std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& cp);
    // Appends the code point's bytes.
    static void Append(std::string& out, char32_t codePoint);
    // The code points of the text; malformed bytes are skipped.
    static std::vector<char32_t> Decode(std::string_view text);
    static std::string Encode(char32_t codePoint);
    static std::string Encode(const std::vector<char32_t>& codePoints);
    static std::size_t CountCodePoints(std::string_view text);
    // The first `count` code points.
    static std::string Truncate(std::string_view text, std::size_t count);
    // Removes the last code point; false when the text is empty.
    static bool PopBack(std::string& text);
    static std::vector<std::string> SplitLines(std::string_view text);
};

}  // namespace Engine
