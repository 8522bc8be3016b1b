/*
 * Checks the .mo reader on catalogues built in memory and on the built Spanish one. MoBytes lays
 * out a file from text pairs, and Header makes the translation of the empty key, which carries the
 * plural rule. The tests vary or damage these bytes before handing them to Read. The last one
 * walks the real catalogue's keys and compares the answers with the engine's translation
 * functions, whose chosen language outlasts a test and so has to be set back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/locale/MoCatalogue.h"
#include "engine/locale/Translation.h"

namespace {

using Engine::MoCatalogue;

// A .mo file of these (original, translation) pairs, written as msgfmt lays them out.
std::string MoBytes(std::vector<std::pair<std::string, std::string>> entries) {
    // The format wants the originals in sorted order, which also puts the header's empty key
    // first.
    std::sort(entries.begin(), entries.end());
    const auto n = static_cast<std::uint32_t>(entries.size());
    std::string out;
    // Words go out in the machine's own byte order; the format lets a reader tell it from the
    // magic number.
    auto word = [&](std::uint32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); };
    // The header is seven words, 28 bytes, and a table entry is two words, 8 bytes. With two texts
    // the originals' table is at 28, the translations' at 44 and the strings start at 60.
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t offset = translations + 8 * n;
    // The hash table has size 0, which the format allows, so its offset simply equals the start of
    // the strings.
    word(0x950412de), word(0), word(n), word(originals), word(translations), word(0), word(offset);
    std::string strings;
    std::vector<std::uint32_t> table;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& e : entries) {
            const std::string& s = pass == 0 ? e.first : e.second;
            // The length leaves out the closing NUL but counts those inside the text, which
            // separate plural forms.
            table.push_back(static_cast<std::uint32_t>(s.size()));
            table.push_back(offset + static_cast<std::uint32_t>(strings.size()));
            strings += s;
            strings += '\0';
        }
    }
    for (std::uint32_t w : table) word(w);
    return out + strings;
}

std::string Header(const std::string& pluralForms) {
    return "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + pluralForms + "\n";
}

TEST(MoCatalogue, PluralFormsFollowTheCataloguesExpression) {
    struct Case {
        const char* forms;
        std::vector<std::pair<unsigned long, unsigned long>> indexOfN;
    };
    // In the three-form rule, 11 and 111 fail the first test because n%100 is 11, and the second
    // because n%10 is 1, so they take form 2. In the last rule, 7 gives 1 + 1 = 2 and 3 gives 1 +
    // 0 = 1.
    const Case cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {11, 1}}},
        {"nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{1, 0}, {5, 0}}},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {111, 2}}},
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {100, 5}, {102, 5}}},
        {"nplurals=3; plural=!(n==1) + !(n<5);", {{1, 0}, {3, 1}, {7, 2}}},
    };
    for (const auto& c : cases) {
        // The strings need explicit lengths, since a plain literal would end at its first NUL. Six
        // forms of two characters and five separators make 17.
        auto catalogue = MoCatalogue::Read(
            MoBytes({{"", Header(c.forms)},
                     {std::string("a star\0", 7) + "stars", std::string("f0\0f1\0f2\0f3\0f4\0f5", 17)}}));
        ASSERT_TRUE(catalogue) << c.forms;
        for (auto [n, index] : c.indexOfN) {
            EXPECT_EQ(catalogue->PluralIndex(n), index) << c.forms << " n=" << n;
            EXPECT_EQ(std::string(catalogue->FindPlural("a star", n)), "f" + std::to_string(index))
                << c.forms << " n=" << n;
        }
    }
}

TEST(MoCatalogue, WhatIsNotACatalogueIsRefusedAndAnUnreadableExpressionFallsBackToEnglishRules) {
    const std::string good = MoBytes({{"", Header("nplurals=2; plural=(n != 1);")}, {"Settings", "Ajustes"}});
    ASSERT_TRUE(MoCatalogue::Read(good));
    EXPECT_FALSE(MoCatalogue::Read(""));
    // Shorter than the 28-byte header.
    EXPECT_FALSE(MoCatalogue::Read(good.substr(0, 20)));
    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    EXPECT_FALSE(MoCatalogue::Read(wrongMagic));
    // A table that points past the end of the file.
    EXPECT_FALSE(MoCatalogue::Read(good.substr(0, good.size() - 12)));

    auto odd = MoCatalogue::Read(MoBytes({{"", Header("nplurals=2; plural=(n != ;")}, {"Settings", "Ajustes"}}));
    ASSERT_TRUE(odd);
    // The fallback is n != 1: 1 takes form 0 and 3 takes form 1. The texts stay readable although
    // the rule is not.
    EXPECT_EQ(odd->PluralIndex(1), 0u);
    EXPECT_EQ(odd->PluralIndex(3), 1u);
    EXPECT_STREQ(odd->Find("Settings"), "Ajustes");
    EXPECT_EQ(odd->Find("Sound"), nullptr);
}

// The browser build reads the catalogues with this reader: it must answer as gettext does, for
// every text of the Spanish catalogue.
TEST(MoCatalogue, ReadsTheBuiltSpanishCatalogueAsGettextDoes) {
    std::ifstream in(LARKSPUR_BINARY_DIR "/share/locale/es/LC_MESSAGES/larkspur.mo", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // If the file is absent the text is empty, and Read refuses it.
    auto catalogue = MoCatalogue::Read(bytes.str());
    ASSERT_TRUE(catalogue);
    // Keeps the loop below from passing on a nearly empty catalogue.
    EXPECT_GT(catalogue->size(), 150u);

    Engine::Translation::SetCatalogueDirectory(LARKSPUR_BINARY_DIR "/share/locale");
    Engine::Translation::Use("es");
    for (const std::string& key : catalogue->Keys()) {
        // In gettext keys this byte stands between the context and the text.
        const auto separator = key.find('\x04');
        if (separator != std::string::npos) {
            const std::string context = key.substr(0, separator), text = key.substr(separator + 1);
            EXPECT_STREQ(catalogue->Find(key), Engine::TrC(context.c_str(), text.c_str())) << key;
        } else if (catalogue->IsPlural(key)) {
            for (unsigned long n : {0ul, 1ul, 2ul, 21ul})
                EXPECT_STREQ(catalogue->FindPlural(key, n), Engine::TrN(key.c_str(), key.c_str(), n))
                    << key << " " << n;
        } else {
            EXPECT_STREQ(catalogue->Find(key), Engine::Tr(key.c_str())) << key;
        }
    }
    Engine::Translation::Use("en");
}

}  // namespace
