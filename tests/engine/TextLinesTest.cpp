/*
 * Checks how a Text breaks, shrinks and cuts its string for a given box. Each table case sets up a
 * fresh Text, lays it out, and compares the joined lines and the chosen font size, then checks
 * that the result stays inside the box. A second test makes sure that shrinking does not affect
 * the preferred size.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Text.h"

using namespace Engine;

// Laid out with the estimate: a glyph is half the font size wide, a line 1.2 font sizes high,
// so at 20 units a glyph is 10 wide and a line 24 high.

namespace {

std::string Joined(const TextLines& l) {
    std::string s;
    for (const auto& line : l.lines) s += (s.empty() ? "" : "|") + line;
    return s;
}

}  // namespace

// With a width of 120 a line holds 12 glyphs at size 20, so "the children's" (14) must break.
// "Alexandra" has 9 glyphs: at 14 it would be 63 wide, at 13 it is 58.5 and fits in 60.
TEST(TextLines, WrapAtTheBoxWidthBetweenWordsAndShrinkOrCutOnlyWhenAsked) {
    struct Case {
        const char* name;
        const char* text;
        Vector2 box;
        // With 0 the text keeps its full size of 20; otherwise it may shrink down to this size.
        float minSize;
        bool ellipsis;
        const char* lines;
        float size;
        bool breakWords = true;
    } cases[] = {
        {"words wrap at the width, never inside a word",
         "the children's stars",
         {120, 0},
         0,
         false,
         "the|children's|stars",
         20},
        {"as many words on a line as fit", "a bb ccc dddd", {70, 0}, 0, false, "a bb|ccc|dddd", 20},
        {"only a word longer than a line is broken",
         "Supercalifragilistic",
         {100, 0},
         0,
         false,
         "Supercalif|ragilistic",
         20},
        {"newlines keep their breaks", "Mon\nTue", {0, 0}, 0, false, "Mon|Tue", 20},
        {"a text that fits keeps its size", "Ada", {100, 24}, 10, true, "Ada", 20},
        {"a long name shrinks until it fits", "Alexandra", {60, 24}, 10, false, "Alexandra", 13},
        {"it stops at its smallest size and ends with an ellipsis",
         "Alexandra Catherine",
         {60, 24},
         12,
         true,
         "Alexandra\xE2\x80\xA6",
         12},
        {"a single line too wide is cut to fit", "Alexandrina", {60, 24}, 12, true, "Alexandri\xE2\x80\xA6", 12},
        {"three lines that do not fit in two: the second ends with the ellipsis",
         "Brush teeth and wash face",
         {120, 48},
         20,
         true,
         "Brush teeth|and wash\xE2\x80\xA6",
         20},
        // A name of fourteen letters is never split in two: it shrinks, then ends in an ellipsis.
        {"a name kept whole shrinks onto its line", "Bartholomewsen", {120, 48}, 12, true, "Bartholomewsen", 17, false},
        {"and ends with an ellipsis at its smallest size",
         "Bartholomewsen",
         {100, 48},
         15,
         true,
         "Bartholomews\xE2\x80\xA6",
         15,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text t;
        t.text = c.text;
        t.fontSize = 20;
        t.minFontSize = c.minSize;
        t.ellipsis = c.ellipsis;
        t.breakWords = c.breakWords;
        const TextLines& l = t.Lines(c.box);
        EXPECT_EQ(Joined(l), c.lines);
        EXPECT_EQ(l.fontSize, c.size);
        // A zero side means no limit in that direction, so there is nothing to check. The half
        // unit is slack for rounding.
        if (c.box.x > 0) {
            EXPECT_LE(l.width(), c.box.x + 0.5f);
        }
        // Height binds only when the text may shrink or be cut; wrapping alone can run past the
        // bottom.
        if (c.box.y > 0 && (c.minSize > 0 || c.ellipsis)) {
            EXPECT_LE(l.height(), c.box.y + 0.5f);
        }
    }
}

TEST(TextLines, ThePreferredSizeIsAtTheFullSizeWhateverTheBox) {
    Text t;
    t.text = "Alexandra";
    t.fontSize = 20;
    t.minFontSize = 10;
    // Nine glyphs of 10 make 90, and the preferred width is half a unit more.
    EXPECT_EQ(t.PreferredSize(0).x, 90.5f);
    EXPECT_EQ(t.Lines({60, 24}).fontSize, 13);
    // Asked after the layout above shrank to 13, where a line would be 15.6 high, so 24 shows that
    // the full size is still used.
    EXPECT_EQ(t.PreferredSize(0).y, 24);
}
