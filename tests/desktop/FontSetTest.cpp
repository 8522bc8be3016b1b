/*
 * Checks which font file FontSet picks for each face: its own lookup against fontconfig's, the
 * expected file names, and the fallback when families are missing. The cases that set
 * FONTCONFIG_FILE run inside EXPECT_EXIT, in a child process, so neither the variable nor
 * fontconfig's loaded state reaches the other tests; the child's exit code is all that comes back.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "desktop/FontSet.h"
#include "engine/store/Log.h"

using Desktop::FontSet;

namespace {

// The packages' files, read without fontconfig, are the very faces fontconfig finds for the
// families asked for; pointed at a configuration of its own, fontconfig is asked.
TEST(FontSet, ThePackagedFilesAreTheFacesFontconfigFinds) {
    const FontSet packaged;
    // When the default lookup has itself gone to fontconfig, the comparison would only set
    // fontconfig against itself, so it is left out.
    if (!packaged.UsedFontconfig()) {
        const FontSet found(FontSet::Lookup::Fontconfig);
        ASSERT_TRUE(found.UsedFontconfig());
        // Walks the faces by number, so they must run from 0 without gaps and Count must stay
        // last.
        for (int f = 0; f < static_cast<int>(FontSet::Face::Count); ++f)
            EXPECT_EQ(packaged.PathOf(static_cast<FontSet::Face>(f)), found.PathOf(static_cast<FontSet::Face>(f))) << f;
    }
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
            std::exit(FontSet().UsedFontconfig() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FontSet, FacesAreFoundByFamilyThroughFontconfig) {
    FontSet fonts(FontSet::Lookup::Fontconfig);
    if (fonts.PathOf(FontSet::Face::Fallback).empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_EQ(fonts.PathOf(FontSet::Face::Fallback).filename(), "DejaVuSans.ttf");
    // A missing body family still yields a path, that of a fallback file, so the name is compared
    // instead of testing for empty. Only Andika's absence skips from here; without Quicksand or
    // Noto Color Emoji the test fails.
    if (fonts.PathOf(FontSet::Face::Body).filename() != "Andika-Regular.ttf") GTEST_SKIP() << "Andika is not installed";
    EXPECT_EQ(fonts.PathOf(FontSet::Face::BodyBold).filename(), "Andika-Bold.ttf");
    EXPECT_EQ(fonts.PathOf(FontSet::Face::BodyBoldItalic).filename(), "Andika-BoldItalic.ttf");
    EXPECT_EQ(fonts.PathOf(FontSet::Face::Heading).filename(), "Quicksand-Medium.ttf");
    EXPECT_EQ(fonts.PathOf(FontSet::Face::HeadingBold).filename(), "Quicksand-Bold.ttf");
    EXPECT_EQ(fonts.PathOf(FontSet::Face::Emoji).filename(), "NotoColorEmoji.ttf");
}

// With fontconfig shown only the DejaVu directory, every other face falls back to DejaVu Sans
// and the log names the package that brings the missing family.
TEST(FontSet, AMissingFamilyFallsBackAndNamesItsPackage) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    if (!std::filesystem::exists(dejavu / "DejaVuSans.ttf")) GTEST_SKIP() << "DejaVu Sans is not installed";
    // FcFini drops any configuration this process inherited already loaded, so the next lookup
    // reads the new file. The log capture has to begin before the FontSet is built to hold its
    // messages. Emoji is the exception to the fallback: its path stays empty. std::exit does not
    // unwind locals, so the directory is removed explicitly first.
    EXPECT_EXIT(
        {
            const auto conf = std::filesystem::temp_directory_path() / ("larkspur-fonts-" + std::to_string(getpid()));
            std::filesystem::create_directories(conf);
            std::ofstream(conf / "fonts.conf")
                << "<?xml version=\"1.0\"?><fontconfig><dir>" << dejavu.string() << "</dir><cachedir>"
                << (conf / "cache").string() << "</cachedir></fontconfig>";
            setenv("FONTCONFIG_FILE", (conf / "fonts.conf").c_str(), 1);
            FcFini();
            Engine::Log::Capture log;
            FontSet fonts;
            const bool fellBack = fonts.PathOf(FontSet::Face::Body).filename() == "DejaVuSans.ttf" &&
                                  fonts.PathOf(FontSet::Face::HeadingBold).filename() == "DejaVuSans-Bold.ttf" &&
                                  fonts.PathOf(FontSet::Face::Emoji).empty();
            const bool named = log.Contains("\"Andika\" is missing (Debian package fonts-sil-andika)") &&
                               log.Contains("\"Quicksand\" is missing (Debian package fonts-quicksand)") &&
                               log.Contains("\"Noto Color Emoji\" is missing (Debian package fonts-noto-color-emoji)");
            std::filesystem::remove_all(conf);
            std::exit(fellBack && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
