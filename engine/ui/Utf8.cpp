/*
 * Converts between UTF-8 bytes and code points. Decoding, counting and truncating all step through
 * DecodeOne, which validates one sequence and reports its length, while both Encode forms build on
 * Append. PopBack and SplitLines work on the bytes directly, without validating them.
 */
#include "engine/ui/Utf8.h"

namespace Engine {

// The index i must be below the text's size. On a return of 0, cp may hold a partial value and
// must not be used.
std::size_t Utf8::DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, and
    // are rejected as overlong.
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::vector<char32_t> Utf8::Decode(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            // Moves on a single byte, so a valid sequence right after a broken one is still found.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void Utf8::Append(std::string& s, char32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf8::Encode(char32_t cp) {
    std::string s;
    Append(s, cp);
    return s;
}

std::string Utf8::Encode(const std::vector<char32_t>& cps) {
    std::string s;
    for (char32_t cp : cps) Append(s, cp);
    return s;
}

// Malformed bytes are not counted, as Decode drops them.
std::size_t Utf8::CountCodePoints(std::string_view text) { return Decode(text).size(); }

std::string Utf8::Truncate(std::string_view text, std::size_t count) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        char32_t cp;
        const std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) break;  // stop before malformed bytes rather than keep half a sequence
        i += len;
        ++n;
    }
    return std::string(text.substr(0, i));
}

bool Utf8::PopBack(std::string& text) {
    if (text.empty()) return false;
    // Backs over continuation bytes to the lead byte. For 61 E2 82 AC, i goes from 3 to 1 and only
    // 61 remains.
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    return true;
}

std::vector<std::string> Utf8::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Runs one past the end so the last line is emitted without a newline. Empty text gives one
    // empty line, and a trailing newline adds an empty line after it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace Engine
