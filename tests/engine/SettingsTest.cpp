/*
 * Exercises a typed key-value store that lives in memory behind static calls and is written to
 * settings.json in the current home directory. Reload plays the part of a restart: it drops what
 * is in memory and reads the file again, so only values saved before it survive. Because the store
 * is static, the fixture gives each test a temporary home and reloads before the body runs. Many
 * checks judge the outcome by which files are left in that home, including copies of damaged files
 * that were set aside.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Engine::Settings;

class SettingsTest : public ::testing::Test {
protected:
    TestSupport::TempHome home;

    // The home member is constructed before SetUp runs, so this reload reads the new, empty home
    // and drops values left in the static store by an earlier test.
    void SetUp() override { Settings::Reload(); }

    // Writes raw bytes without going through the store, so a test can plant content that is not
    // valid settings. The temporary stream closes at the end of the statement, before any Reload
    // reads the file.
    static void WriteSettingsFile(const std::string& text) {
        std::ofstream(Engine::Paths::SettingsFile(), std::ios::binary) << text;
    }
    // Directory iteration has no fixed order, so the names are sorted to make them comparable with
    // an expected list.
    std::vector<std::string> FilesInHome() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SettingsTest, AbsentKeysGiveTheCallersDefault) {
    EXPECT_EQ(Settings::GetInt("can_vibrate", 1), 1);
    EXPECT_EQ(Settings::GetInt("can_log"), 0);
    EXPECT_FLOAT_EQ(Settings::GetFloat("MasterVol", -3.5f), -3.5f);
    EXPECT_EQ(Settings::GetString("name", "none"), "none");
    // Reading with a default does not store that default: the key stays absent and there is
    // nothing to save.
    EXPECT_FALSE(Settings::HasKey("can_vibrate"));
    EXPECT_FALSE(Settings::HasUnsavedChanges());
}

TEST_F(SettingsTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
    Settings::SetInt("k", 7);
    EXPECT_EQ(Settings::GetInt("k", -1), 7);
    // The stored int 7 is not converted to 7.0; a type mismatch is answered like an absent key.
    EXPECT_FLOAT_EQ(Settings::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Settings::GetString("k", "d"), "d");

    // Setting it with another type replaces the type.
    Settings::SetFloat("k", -80.0f);
    EXPECT_EQ(Settings::GetInt("k", -1), -1);
    EXPECT_FLOAT_EQ(Settings::GetFloat("k", 0.0f), -80.0f);

    Settings::SetString("k", "text");
    EXPECT_EQ(Settings::GetString("k"), "text");
    EXPECT_FLOAT_EQ(Settings::GetFloat("k", 1.0f), 1.0f);
    EXPECT_TRUE(Settings::HasKey("k"));
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAllRemoveValues) {
    Settings::SetInt("a", 1);
    Settings::SetInt("b", 2);
    Settings::SetString("c", "x");
    Settings::DeleteKey("a");
    // Deleting an absent key is accepted and leaves the other keys alone.
    Settings::DeleteKey("missing");
    EXPECT_FALSE(Settings::HasKey("a"));
    EXPECT_EQ(Settings::GetInt("b"), 2);

    Settings::DeleteAll();
    EXPECT_FALSE(Settings::HasKey("b"));
    EXPECT_FALSE(Settings::HasKey("c"));
    // The emptied store is saved and read back to show that no removed key returns from the file.
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("b"));
}

TEST_F(SettingsTest, SavedValuesSurviveARestartWithTheirTypes) {
    Settings::SetInt("notification_hour", 21);
    // The values from here on are ones a text format easily loses: the lowest int, a fraction with
    // no exact binary or short decimal form, NaN and infinity, for which JSON has no number, and a
    // string with quotes, a two-byte UTF-8 character and a newline.
    Settings::SetInt("min", std::numeric_limits<int>::min());
    Settings::SetFloat("MasterVol", -80.0f);
    Settings::SetFloat("third", 1.0f / 3.0f);
    Settings::SetFloat("one", 1.0f);
    Settings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Settings::SetFloat("inf", -std::numeric_limits<float>::infinity());
    Settings::SetString("token", "a \"quoted\" \xc3\xa9 text\n");
    Settings::SetString("empty", "");
    EXPECT_TRUE(Settings::HasUnsavedChanges());
    ASSERT_TRUE(Settings::Save());
    EXPECT_FALSE(Settings::HasUnsavedChanges());

    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("notification_hour"), 21);
    EXPECT_EQ(Settings::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(Settings::GetFloat("MasterVol"), -80.0f);
    // Compared with EXPECT_EQ and not EXPECT_FLOAT_EQ: the float must come back exactly, not
    // merely close.
    EXPECT_EQ(Settings::GetFloat("third"), 1.0f / 3.0f);
    // A float that happens to be whole stays a float, not an int.
    EXPECT_EQ(Settings::GetFloat("one", 5.0f), 1.0f);
    EXPECT_EQ(Settings::GetInt("one", 5), 5);
    EXPECT_TRUE(std::isnan(Settings::GetFloat("nan")));
    EXPECT_EQ(Settings::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Settings::GetString("token"), "a \"quoted\" \xc3\xa9 text\n");
    EXPECT_TRUE(Settings::HasKey("empty"));
    EXPECT_EQ(Settings::GetString("empty", "d"), "");
    EXPECT_EQ(Settings::File(), home.path() / "settings.json");
}

TEST_F(SettingsTest, UnsavedChangesAreLostOnRestart) {
    Settings::SetInt("kept", 1);
    ASSERT_TRUE(Settings::Save());
    Settings::SetInt("kept", 2);
    Settings::SetInt("new", 3);
    // By now a change, an addition and a deletion are all unsaved. The reload undoes the three
    // together, so "kept" is back at the saved 1.
    Settings::DeleteKey("kept");
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("kept"), 1);
    EXPECT_FALSE(Settings::HasKey("new"));
}

TEST_F(SettingsTest, EachHomeHasItsOwnSettings) {
    Settings::SetInt("where", 1);
    ASSERT_TRUE(Settings::Save());
    {
        // While this second home exists the store follows it without a call to Reload, so "where"
        // is absent. When it goes out of scope the outer home is current again and gives 1, not
        // the 2 saved inside.
        TestSupport::TempHome other;
        EXPECT_FALSE(Settings::HasKey("where"));
        Settings::SetInt("where", 2);
        ASSERT_TRUE(Settings::Save());
    }
    EXPECT_EQ(Settings::GetInt("where"), 1);
}

TEST_F(SettingsTest, ADamagedFileIsSetAsideWithAWarningAndTheStoreStartsEmpty) {
    const std::string cases[] = {
        "{\"can_vibrate\": {\"int\": 1",             // cut short
        "",                                          // empty
        "[1, 2]",                                    // not an object
        "{\"can_vibrate\": 1}",                      // untyped entry
        "{\"can_vibrate\": {\"int\": \"1\"}}",       // wrong value type
        "{\"can_vibrate\": {\"int\": 1.5}}",         // not an integer
        "{\"can_vibrate\": {\"int\": 9999999999}}",  // out of range
        "{\"can_vibrate\": {\"bool\": true}}",       // unknown type
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // The previous case left two files, its damaged copy and a fresh settings.json; both must
        // go for the file counts below to hold.
        for (const auto& e : fs::directory_iterator(home.path())) fs::remove(e.path());
        WriteSettingsFile(text);
        // Capturing starts before Reload, since that is when the file is read and the warning is
        // logged.
        Engine::Log::Capture capture;
        Settings::Reload();
        EXPECT_FALSE(Settings::HasKey("can_vibrate"));
        EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 1);
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "set aside"));

        const auto files = FilesInHome();
        ASSERT_EQ(files.size(), 1u);
        // Finding the text at position 0 makes this a prefix test; the part of the name after the
        // dash is left open.
        EXPECT_EQ(files[0].rfind("settings.json.damaged-", 0), 0u) << files[0];
        std::ifstream in(home.path() / files[0], std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), text);

        // The store works on: the next save writes a fresh file beside the damaged one.
        Settings::SetInt("can_vibrate", 0);
        ASSERT_TRUE(Settings::Save());
        Settings::Reload();
        EXPECT_EQ(Settings::GetInt("can_vibrate", 1), 0);
        EXPECT_EQ(FilesInHome().size(), 2u);
    }
}

TEST_F(SettingsTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
    WriteSettingsFile("first");
    // Reload reads the file at once, without waiting for a Get. Otherwise "second" would overwrite
    // "first" before it had been set aside.
    Settings::Reload();
    WriteSettingsFile("second");
    Settings::Reload();
    // Both copies must get different names even when set aside in quick succession; a shared name
    // would leave one file.
    EXPECT_EQ(FilesInHome().size(), 2u);
}

TEST_F(SettingsTest, SavingLeavesOnlyTheSettingsFile) {
    for (int i = 0; i < 3; ++i) {
        Settings::SetInt("n", i);
        ASSERT_TRUE(Settings::Save());
    }
    // No temporary or backup file stays behind after three saves in a row.
    EXPECT_EQ(FilesInHome(), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsTest, ASaveWithNothingChangedLeavesTheFileAndAGoneFileIsWrittenAgain) {
    Settings::SetInt("n", 1);
    ASSERT_TRUE(Settings::Save());
    const fs::path file = Engine::Paths::SettingsFile();
    // The inode shows whether the file was replaced, which its content cannot, since a rewrite
    // would hold the same text. A result of 0 means there is no file.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto written = inode();
    ASSERT_NE(written, 0u);
    ASSERT_TRUE(Settings::Save());
    // The save above had nothing to write because the values were already saved; the one after
    // this reload has nothing to write because they were just loaded.
    Settings::Reload();
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(inode(), written) << "a save with nothing changed writes no new file";
    fs::remove(file);
    // Nothing has changed in memory, yet the save must notice that the file is missing and write
    // the values out again.
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("n"), 1) << "a file gone is written again";
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndKeepsTheValues) {
    // A home below a plain file can never be created, whatever rights the test runs with.
    std::ofstream(home.path() / "blocker") << "x";
    Engine::Paths::SetHome(home.path() / "blocker" / "home");
    // Set after the home has moved, because the store follows the home and a value set earlier
    // would belong to the fixture's directory.
    Settings::SetInt("n", 2);
    Engine::Log::Capture capture;
    EXPECT_FALSE(Settings::Save());
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 1);
    // The change stays pending after the failure, so a later Save still has something to write.
    EXPECT_TRUE(Settings::HasUnsavedChanges());
    EXPECT_EQ(Settings::GetInt("n"), 2);
    EXPECT_EQ(FilesInHome(), std::vector<std::string>{"blocker"});
    // The home path is static and outlasts this body, so it is pointed back at the fixture's
    // directory before teardown.
    Engine::Paths::SetHome(home.path());
}

}  // namespace
