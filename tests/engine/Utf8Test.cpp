#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/TextEncoding.h"
#include "engine/ui/Utf8.h"

namespace {

using Engine::TextEncoding;
using Engine::Utf8;

// The one decoder serves text input and the file readers alike: what it refuses, the 16-bit
// conversion refuses, and what it reads comes back byte for byte.
TEST(Utf8, TheFileReadersAndTheTextFieldsReadTheSameSequences) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> codePoints;  // empty: malformed
    };
    const std::vector<Case> cases = {
        {"A", {U'A'}},
        {"\xC3\xA9", {U'\u00E9'}},
        {"\xE2\x98\x85", {U'\u2605'}},
        {"\xF0\x9F\x8C\x9F", {U'\U0001F31F'}},
        {"\xF4\x8F\xBF\xBF", {U'\U0010FFFF'}},
        {"\xC0\xAF", {}},              // overlong
        {"\xE0\x80\xAF", {}},          // overlong
        {"\xED\xA0\x80", {}},          // an encoded surrogate
        {"\xF4\x90\x80\x80", {}},      // past U+10FFFF
        {"\xE2\x98", {}},              // cut short
        {"\x80", {}},                  // a lone continuation byte
        {"\xF8\x88\x80\x80\x80", {}},  // five bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        char32_t cp = 0;
        const std::size_t length = Utf8::DecodeOne(c.bytes, 0, cp);
        std::u16string units;
        const bool converted = TextEncoding::Utf8ToUtf16(c.bytes, units);
        if (c.codePoints.empty()) {
            EXPECT_EQ(length, 0u);
            EXPECT_FALSE(converted);
            EXPECT_TRUE(Utf8::Decode(c.bytes).empty());
            continue;
        }
        EXPECT_EQ(length, c.bytes.size());
        EXPECT_EQ(cp, c.codePoints[0]);
        EXPECT_EQ(Utf8::Encode(c.codePoints), c.bytes);
        ASSERT_TRUE(converted);
        EXPECT_EQ(TextEncoding::Utf16ToUtf8(units), c.bytes);
    }
}

}  // namespace
