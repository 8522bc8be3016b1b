/*
 * Checks the fixed catalogue of icons: its numbering, its lookup by id, the groups on either side
 * of firstChoiceId, and whether the emoji font has a glyph for each picture. SingleCodePoint turns
 * an icon's emoji text into a number for both the numbering test and the font test. The font test
 * asks the fc-query tool for the covered ranges and is skipped where the font or the tool is
 * absent.
 */
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/icons/IconCatalogue.h"

namespace {

using Larkspur::Icons::IconCatalogue;
using Larkspur::Icons::IconGroup;

// Decodes text that must be exactly one UTF-8 encoded code point; -1 otherwise.
long SingleCodePoint(std::string_view s) {
    if (s.empty()) return -1;
    const auto b0 = static_cast<unsigned char>(s[0]);
    // The high bits of the first byte give the length: 0xF0 >> 3 is 30, so four bytes. A byte that
    // can only continue a sequence matches no pattern and gives 0, which is refused below.
    size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || s.size() != len) return -1;
    // The mask drops the length bits: for four bytes 0x7F >> 4 is 7, which keeps the low three
    // bits.
    long cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b >> 6) != 2) return -1;
        // Each further byte adds six bits. The bytes F0 9F 98 80 give 0, 0x1F, 0x7D8 and at last
        // 0x1F600.
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

TEST(IconCatalogue, IdsRunFromOneWithoutGapsAndEachHasOneEmojiAndAName) {
    std::set<std::string_view> names;
    int expected = 1;
    for (const auto& icon : IconCatalogue::All()) {
        SCOPED_TRACE(icon.iconId);
        EXPECT_EQ(icon.iconId, expected++);
        // Compares addresses, so Find must return the catalogue's own entry and not an equal copy.
        EXPECT_EQ(IconCatalogue::Find(icon.iconId), &icon);
        // The -1 for malformed text or for more than one code point also falls below this bound,
        // so one check covers these and plain letters.
        EXPECT_GE(SingleCodePoint(icon.emoji), 0x2000);
        EXPECT_TRUE(names.insert(icon.name).second) << icon.name;
    }
    // After the loop expected is one past the last id, the first that must not be found.
    for (int none : {0, -1, expected, 100000}) EXPECT_EQ(IconCatalogue::Find(none), nullptr) << none;
}

TEST(IconCatalogue, DefaultTaskIdsAreTaskPicturesAndTheChoiceOffersAnimalsFacesAndShapes) {
    for (int id = 1; id < IconCatalogue::firstChoiceId; ++id) {
        ASSERT_NE(IconCatalogue::Find(id), nullptr) << id;
        // Id 6 is the one default id that belongs to the neutral group.
        EXPECT_EQ(IconCatalogue::Find(id)->group, id == 6 ? IconGroup::Neutral : IconGroup::Task) << id;
    }
    int choice = 0, animals = 0, faces = 0, shapes = 0;
    for (const auto& icon : IconCatalogue::All()) {
        if (icon.iconId < IconCatalogue::firstChoiceId) continue;
        ++choice;
        animals += icon.group == IconGroup::Animal;
        faces += icon.group == IconGroup::Face;
        shapes += icon.group == IconGroup::Shape;
    }
    EXPECT_GE(choice, 30);
    EXPECT_GT(animals, 0);
    EXPECT_GT(faces, 0);
    EXPECT_GT(shapes, 0);
}

// The pictures are drawn from the colour emoji font: each must be one of its glyphs.
TEST(IconCatalogue, EveryPictureIsInTheEmojiFont) {
    const std::filesystem::path font = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "emoji font not installed";
    const std::string command = "fc-query --format '%{charset}' '" + font.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) GTEST_SKIP() << "fc-query not available";
    std::string charset;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) charset.append(buffer, n);
    // The shell starts even when fc-query is missing, so popen alone proves nothing; the exit
    // status and an empty output tell.
    if (pclose(pipe) != 0 || charset.empty()) GTEST_SKIP() << "fc-query not available";

    std::vector<std::pair<long, long>> ranges;
    std::istringstream in(charset);
    for (std::string token; in >> token;) {
        // Tokens are hexadecimal, either a range or a single value: 1f600-1f64f gives both ends,
        // while a9 has no dash and becomes a range from a9 to a9.
        const auto dash = token.find('-');
        const long first = std::stol(token.substr(0, dash), nullptr, 16);
        const long last = dash == std::string::npos ? first : std::stol(token.substr(dash + 1), nullptr, 16);
        ranges.emplace_back(first, last);
    }
    for (const auto& icon : IconCatalogue::All()) {
        const long cp = SingleCodePoint(icon.emoji);
        bool found = false;
        for (auto [first, last] : ranges) found = found || (cp >= first && cp <= last);
        EXPECT_TRUE(found) << icon.iconId << " " << icon.name;
    }
}

}  // namespace
