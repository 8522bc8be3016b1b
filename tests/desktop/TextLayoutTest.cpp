/*
 * Checks how text is split into lines and runs, and how large it measures, using whatever fonts
 * the machine has. The tests build a Text with Make, pass it to LayoutOf or Measure with a width,
 * where 0 means unbounded, and examine the lines and runs that come back. Expectations are
 * relations such as "fits the width" or "twice as large", since exact sizes depend on the
 * installed font. The last test also routes the engine's own sizing through the renderer's
 * metrics.
 */
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "desktop/TextRenderer.h"
#include "engine/ui/Text.h"

using Desktop::FontSet;
using Desktop::TextRenderer;

namespace {

// Layout needs the fonts, not a window.
class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        renderer = std::make_unique<TextRenderer>(nullptr);
        // A skip here keeps the test body from running, but TearDown still runs, so the cleanup is
        // the same either way.
        if (renderer->fonts().PathOf(FontSet::Face::Body).empty()) GTEST_SKIP() << "no fonts installed";
    }
    void TearDown() override {
        // The renderer goes first: fonts it holds must be closed before TTF_Quit shuts the library
        // down.
        renderer.reset();
        TTF_Quit();
    }
    static std::unique_ptr<Engine::Text> Make(std::string s, float size = 24, std::string role = "body") {
        auto t = std::make_unique<Engine::Text>();
        t->text = std::move(s);
        t->fontSize = size;
        t->font = std::move(role);
        return t;
    }
    // The text with '|' between lines, whatever runs a line is made of. A leading empty line
    // leaves no mark, because the bar is added only once there is text before it.
    static std::string Joined(const TextRenderer::Layout& l) {
        std::string all;
        for (const auto& line : l.lines) {
            if (!all.empty()) all += '|';
            for (const auto& run : line.runs) all += run.text;
        }
        return all;
    }
    std::unique_ptr<TextRenderer> renderer;
};

}  // namespace

TEST_F(TextLayout, LinesWrapAtWordsWithinTheWidthAndKeepEveryWord) {
    const auto text = Make("Put devices away when told");
    const auto& unbounded = renderer->LayoutOf(*text, 0);
    ASSERT_EQ(unbounded.lines.size(), 1u);
    for (float width : {120.0f, 200.0f, 300.0f}) {
        const auto& l = renderer->LayoutOf(*text, width);
        EXPECT_GT(l.lines.size(), 1u) << width;
        std::string words;
        for (const auto& line : l.lines) {
            EXPECT_LE(line.width, width) << width;
            std::string s;
            for (const auto& run : line.runs) s += run.text;
            EXPECT_NE(s.front(), ' ');
            // Lines are rejoined with one space, so the comparison below holds only if a break
            // swallows exactly the space it replaces: none left at a line's end, no word lost or
            // repeated.
            words += (words.empty() ? "" : " ") + s;
        }
        EXPECT_EQ(words, text->text);
    }
    // Not wrapping: one line whatever the width.
    auto straight = Make(text->text);
    straight->wrapping = false;
    EXPECT_EQ(renderer->LayoutOf(*straight, 120).lines.size(), 1u);
}

TEST_F(TextLayout, NewlinesBreakLinesAndAWordTooLongIsBrokenBetweenLetters) {
    EXPECT_EQ(Joined(renderer->LayoutOf(*Make("Monday\nTuesday"), 0)), "Monday|Tuesday");
    // The Text is a temporary that is gone after this statement, so the layout read below must not
    // depend on it.
    const auto& l = renderer->LayoutOf(*Make("Supercalifragilistic"), 80);
    ASSERT_GT(l.lines.size(), 1u);
    std::string all;
    for (const auto& line : l.lines) {
        EXPECT_LE(line.width, 80);
        for (const auto& run : line.runs) all += run.text;
    }
    EXPECT_EQ(all, "Supercalifragilistic");
}

TEST_F(TextLayout, EmojiInTextAreDrawnWithTheEmojiFont) {
    if (renderer->fonts().PathOf(FontSet::Face::Emoji).empty()) GTEST_SKIP() << "no colour emoji font";
    const auto& l = renderer->LayoutOf(*Make("Well done \xE2\xAD\x90!"), 0);
    ASSERT_EQ(l.lines.size(), 1u);
    const auto& runs = l.lines[0].runs;
    // One run for "Well done " with its space, one for the three-byte star, and one for "!", which
    // must not stay in the emoji font's run.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].face, FontSet::Face::Body);
    EXPECT_EQ(runs[1].face, FontSet::Face::Emoji);
    EXPECT_EQ(runs[1].text, "\xE2\xAD\x90");
    EXPECT_EQ(runs[2].text, "!");
    // The emoji is about as wide as the type is high, like a letter of the text.
    EXPECT_NEAR(runs[1].width, 24 * 1.2f, 10);
}

TEST_F(TextLayout, MeasuredSizesFollowTheTypeSizeAndThePixelDensity) {
    const auto small = renderer->Measure(*Make("My Star Charts", 20, "heading"), 0);
    const auto large = renderer->Measure(*Make("My Star Charts", 40, "heading"), 0);
    EXPECT_NEAR(large.x / small.x, 2.0f, 0.15f);
    EXPECT_NEAR(large.y / small.y, 2.0f, 0.15f);
    // At twice the density the logical size stays nearly the same.
    renderer->SetPixelScale(2);
    const auto dense = renderer->Measure(*Make("My Star Charts", 20, "heading"), 0);
    EXPECT_NEAR(dense.x, small.x, small.x * 0.06f);
    // Through the engine: layout uses the real metrics once the front end sets them.
    Engine::Text::SetMetrics(&renderer->metrics());
    // The scale is still 2 from above, so the engine's answer has to equal dense exactly, not
    // small.
    EXPECT_EQ(Make("My Star Charts", 20, "heading")->PreferredSize(0).x, dense.x);
    // The metrics pointer is global and belongs to this test's renderer; left set, it would dangle
    // once TearDown destroys the renderer.
    Engine::Text::SetMetrics(nullptr);
}
