#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/locale/Translation.h"

namespace {

using Engine::Translation;

struct EnvironmentCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST(Translation, TheSystemLanguageIsTheFirstSpokenOneOfTheEnvironment) {
    const EnvironmentCase cases[] = {
        {"", "", "", "", "en"},
        // LANGUAGE is followed with no locale set, or one that may not be generated here.
        {"es", "", "", "", "es"},
        {"es", "", "", "es_ES.UTF-8", "es"},
        {"fr:es:en", "", "", "en_GB.UTF-8", "es"},
        {"en:es", "", "", "", "en"},
        {"fr", "", "", "es_MX.UTF-8", "es"},
        {"es", "", "", "C.UTF-8", "es"},
        // An explicit C or POSIX locale asks for the untranslated texts, as gettext reads it.
        {"es", "C", "", "", "en"},
        {"es", "", "POSIX", "", "en"},
        {"es", "", "", "C", "en"},
        // LC_ALL over LC_MESSAGES over LANG.
        {"", "", "es_ES@euro", "en_US.UTF-8", "es"},
        {"", "en_US.UTF-8", "es_ES.UTF-8", "", "en"},
        {"", "", "", "ES_es", "es"},
        {"", "", "", "de_DE.UTF-8", "en"},
        {"pt_BR:de", "", "", "", "en"},
        // The browser's languages, as the page tells them.
        {"es-ES:en-GB", "", "", "", "es"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translation::FromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages
            << " LANG=" << c.lang;
    }
}

class TranslationCatalogue : public ::testing::Test {
protected:
    void SetUp() override { Translation::SetCatalogueDirectory(LARKSPUR_BINARY_DIR "/share/locale"); }
    void TearDown() override { Translation::Use("en"); }
};

TEST_F(TranslationCatalogue, SpanishTextsComeFromTheBuiltCatalogueAndEnglishOnesFromTheSource) {
    Translation::Use("es");
    EXPECT_EQ(Translation::Current(), "es");
    EXPECT_STREQ(Engine::Tr("Settings"), "Ajustes");
    EXPECT_EQ(Engine::TrF("{0}'s Star Chart", "Ana"), "Estrellas de Ana");
    // The same letter of two days, told apart by its context.
    EXPECT_STREQ(Engine::TrC("Tuesday", "T"), "M");
    EXPECT_STREQ(Engine::TrC("Thursday", "T"), "J");
    // A text the catalogue does not have stays as it is.
    EXPECT_STREQ(Engine::Tr("Not a text of the app"), "Not a text of the app");

    // Back and forth: English is the source texts themselves, Spanish the catalogue's again.
    Translation::Use("en");
    EXPECT_STREQ(Engine::Tr("Settings"), "Settings");
    EXPECT_STREQ(Engine::TrC("Thursday", "T"), "T");
    Translation::Use("es");
    EXPECT_STREQ(Engine::Tr("Settings"), "Ajustes");
}

TEST_F(TranslationCatalogue, CountsTakeTheirLanguagesPluralForm) {
    struct Case {
        const char* language;
        unsigned long n;
        const char* expected;
    };
    const Case cases[] = {
        {"en", 1, "1 week at the goal"},
        {"en", 2, "2 weeks in a row at the goal"},
        {"es", 1, "1 semana en la meta"},
        {"es", 2, "2 semanas seguidas en la meta"},
        {"es", 0, "0 semanas seguidas en la meta"},
    };
    for (const auto& c : cases) {
        Translation::Use(c.language);
        EXPECT_EQ(Engine::TrNF("{0} week at the goal", "{0} weeks in a row at the goal", c.n, c.n), c.expected)
            << c.language << " " << c.n;
    }
}

TEST_F(TranslationCatalogue, TheCLibrarysOwnMessagesStayEnglish) {
    // The log's lines carry strerror texts; they are not the user's texts.
    Translation::Use("es");
    EXPECT_STREQ(std::strerror(ENOENT), "No such file or directory");
}

TEST(Translation, AFormatWhosePlacesDoNotFitFallsBackToTheEnglishOne) {
    const int stars = 3, goal = 5;
    EXPECT_EQ(Engine::FormatTranslated("{0} de {2}", "{0} of {1}", fmt::make_format_args(stars, goal)), "3 of 5");
    EXPECT_EQ(Engine::FormatTranslated("{0} de {1}", "{0} of {1}", fmt::make_format_args(stars, goal)), "3 de 5");
}

}  // namespace
