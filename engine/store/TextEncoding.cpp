/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and normalises a loaded file to UTF-8.
 * DecodeFileText picks a decoder by the leading mark, and the byte-level helpers assemble units in
 * the given byte order and pass code points to Utf8::Append. The helpers and Utf8ToUtf16 reject
 * malformed input, while Utf16ToUtf8 replaces it and cannot fail. After a false return an output
 * string may hold the part converted so far.
 */
#include "engine/store/TextEncoding.h"

#include <cstdint>

#include "engine/ui/Utf8.h"

namespace Engine {
namespace {

bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 in either byte order to UTF-8; false on a broken surrogate pair or an odd length.
bool Utf16BytesToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
    };
    out.clear();
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (IsHigh(u)) {
            // Both bytes of the second unit must exist before it is read, so a high half at the
            // very end fails here.
            if (i + 3 >= bytes.size()) return false;
            const char32_t low = unit(i + 2);
            if (!IsLow(low)) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (IsLow(u)) {
            return false;
        }
        Utf8::Append(out, u);
    }
    return true;
}

bool Utf32BytesToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 4 != 0) return false;
    out.clear();
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            // Bytes are taken most significant first, so little-endian input is indexed backwards
            // within its group of four.
            const auto byte = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            c = (c << 8) | byte;
        }
        // Surrogate values and anything above 0x10FFFF are not characters, even though four bytes
        // can hold them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        Utf8::Append(out, c);
    }
    return true;
}

}  // namespace

bool TextEncoding::Utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8::DecodeOne(utf8, i, c);
        // A zero length means invalid input; going on would also leave i where it is and loop
        // forever.
        if (length == 0) return false;
        i += length;
        if (c >= 0x10000) {
            // The reverse of the pair formula: 0x1F600 leaves 0xF600, whose upper bits 0x3D and
            // lower bits 0x200 give D83D DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

std::string TextEncoding::Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            u = 0x10000 + ((u - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00);
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            u = 0xFFFD;
        }
        Utf8::Append(out, u);
    }
    return out;
}

bool TextEncoding::DecodeFileText(std::string& text, std::string& error) {
    const std::string_view bytes = text;
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    // The view points into text, so decoding goes to a separate string; on failure text keeps its
    // original bytes.
    std::string decoded;
    if (starts("\xEF\xBB\xBF"sv)) {
        text.erase(0, 3);
        return true;
    }
    // Tested before UTF-16 because the little-endian UTF-32 mark begins with the UTF-16 one, FF
    // FE. The sv suffix keeps the zero bytes in the marks, which a plain C string would end at.
    if (starts("\xFF\xFE\x00\x00"sv) || starts("\x00\x00\xFE\xFF"sv)) {
        if (!Utf32BytesToUtf8(bytes.substr(4), bytes[0] == '\0', decoded)) {
            error = "The file is not valid UTF-32 text.";
            return false;
        }
        text = std::move(decoded);
        return true;
    }
    if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv)) {
        if (!Utf16BytesToUtf8(bytes.substr(2), bytes[0] == '\xFE', decoded)) {
            error = "The file is not valid UTF-16 text.";
            return false;
        }
        text = std::move(decoded);
        return true;
    }
    return true;
}

}  // namespace Engine
