/*
 * Pins down how colours turn into hex ids and back. Tables of cases drive the reading, writing and
 * hue tests, each row traced by its id or hue so that a failing one names itself, and a further
 * test chains reading and writing. The random test cannot know its result, so it checks the shape
 * of 200 ids and the log lines they leave.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/widgets/ColourConverter.h"
#include "engine/store/Log.h"

namespace {

using Engine::Color;
using Larkspur::Utility::ColourConverter;

// Scales a byte to the 0 to 1 channel range, so B(51) is 0.2 and B(255) is exactly 1.
constexpr float B(int byte) { return static_cast<float>(byte) / 255.0f; }

struct ReadCase {
    const char* id;
    Color expected;
};

// Ids of 3, 4, 6 or 8 digits are read. A short id doubles each digit, so the 8 in F008 becomes
// 0x88, or 136 / 255. Without an alpha part the colour is opaque.
TEST(ColourConverter, ReadsColourIdsAndGivesOpaqueWhiteForUnreadableOnes) {
    const ReadCase cases[] = {
        {"14A3FAFF", {B(20), B(163), B(250), 1}},
        {"C0C0C0", {B(192), B(192), B(192), 1}},
        {"c0c0c0", {B(192), B(192), B(192), 1}},
        {"c0C0c0", {B(192), B(192), B(192), 1}},
        {"FF993380", {1, B(153), B(51), B(128)}},
        {"00000000", {0, 0, 0, 0}},
        {"FFF", {1, 1, 1, 1}},
        {"F00", {1, 0, 0, 1}},
        {"08c", {B(0x00), B(0x88), B(0xCC), 1}},
        {"F008", {1, 0, 0, B(0x88)}},
        // Unreadable: white.
        {"#FFFFFF", {1, 1, 1, 1}},
        {"#000000", {1, 1, 1, 1}},
        {"", {1, 1, 1, 1}},
        {"red", {1, 1, 1, 1}},
        {"00000", {1, 1, 1, 1}},
        {"0000000", {1, 1, 1, 1}},
        {"000000000", {1, 1, 1, 1}},
        {"00G000", {1, 1, 1, 1}},
        {" 000000", {1, 1, 1, 1}},
        {"000000 ", {1, 1, 1, 1}},
        {"0x0000", {1, 1, 1, 1}},
    };
    ColourConverter converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("id \"") + c.id + "\"");
        const Color got = converter.GetColourFromHex(c.id);
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

// Each channel is clamped to 0 to 1, scaled by 255 and rounded: 1.7 ends as FF, -0.3 as 00, and
// 0.6f as 153, which is 99 in hex.
TEST(ColourConverter, WritesEightUpperCaseDigitsRoundingHalvesToEvenAndClamping) {
    const struct {
        Color colour;
        const char* id;
    } cases[] = {
        {{1, 0.6f, 0.2f, 1}, "FF9933FF"},
        {{0, 0, 0, 0}, "00000000"},
        {{0.5f, 0.5f, 0.5f, 0.5f}, "80808080"},        // 127.5 gives 128
        {{2.5f / 255, 1.5f / 255, 0, 1}, "020200FF"},  // 2.5 gives 2, 1.5 gives 2
        {{3.5f / 255, 0.4f / 255, 0.6f / 255, 1}, "040001FF"},
        {{1.7f, -0.3f, 2.0f, -1.0f}, "FF00FF00"},
        {{B(20), B(163), B(250), 1}, "14A3FAFF"},
    };
    ColourConverter converter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(converter.GetHexFromColour(c.colour), c.id);
    }
}

TEST(ColourConverter, EightDigitIdsSurviveAReadAndWrite) {
    ColourConverter converter;
    for (const char* id : {"14A3FAFF", "FF9933FF", "00000000", "7F80017E", "C0C0C0FF", "FFFFFFFF"})
        EXPECT_EQ(converter.GetHexFromColour(converter.GetColourFromHex(id)), id);
    // A six-digit id comes back with its alpha spelled out.
    EXPECT_EQ(converter.GetHexFromColour(converter.GetColourFromHex("c0c0c0")), "C0C0C0FF");
}

// The hue runs once round the circle from 0 to 1, so 1.0 is red again. At 1/12, halfway from red
// to yellow, green is 127.5 and is written as 80.
TEST(ColourConverter, HuesGiveFullySaturatedBrightColours) {
    const struct {
        float hue;
        const char* id;
    } cases[] = {
        {0.0f, "FF0000"},     {1.0f / 6, "FFFF00"}, {1.0f / 3, "00FF00"},  {0.5f, "00FFFF"},
        {2.0f / 3, "0000FF"}, {5.0f / 6, "FF00FF"}, {1.0f / 12, "FF8000"}, {1.0f, "FF0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        EXPECT_EQ(ColourConverter::HexFromHue(c.hue), c.id);
    }
}

TEST(ColourConverter, RandomColourIsSixUpperCaseDigitsWithOneChannelFullAndOneEmpty) {
    ColourConverter converter;
    // Must exist before the loop, since the count at the end expects one Info line from each of
    // the 200 calls.
    Engine::Log::Capture log;
    for (int i = 0; i < 200; ++i) {
        const std::string id = converter.GenerateRandomColour();
        SCOPED_TRACE(id);
        ASSERT_EQ(id.size(), 6u);
        for (char ch : id) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'));
        const std::string channels[] = {id.substr(0, 2), id.substr(2, 2), id.substr(4, 2)};
        int full = 0, empty = 0;
        for (const auto& ch : channels) {
            full += ch == "FF";
            empty += ch == "00";
        }
        // At least one, not exactly one: yellow, FFFF00, has two full channels, and red, FF0000,
        // has two empty ones.
        EXPECT_GE(full, 1);
        EXPECT_GE(empty, 1);
        const Color c = converter.GetColourFromHex(id);
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Info), 200);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Generating a random colour"));
}

}  // namespace
