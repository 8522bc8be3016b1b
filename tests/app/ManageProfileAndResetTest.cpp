/*
 * Runs the start scene's persistence components against real files in the fixture's home and
 * judges them by log lines, stored settings and what is left on disk. The base SetUp only
 * registers a scene builder: the objects exist once Start() has run, and the first Frame() does
 * the loading and first saving. The builder runs again on a scene load and replaces the component
 * pointers, so a test that reloads must read them afresh. The reset tests fill the data directory
 * and settings before Start(), call DataManager, then count builds to see whether the app
 * restarted.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"
#include "app/persistence/DataManager.h"
#include "app/persistence/GenerateManageProfile.h"
#include "app/persistence/PackedDate.h"
#include "app/scenes/SceneHandler.h"
#include "engine/Version.h"
#include "engine/store/Settings.h"

namespace {

namespace fs = std::filesystem;
using namespace PersistenceTest;
using Engine::LogLevel;
using Engine::Scene;
using Engine::Settings;
using Larkspur::DataPersistence::DataManager;
using Larkspur::DataPersistence::GenerateManageProfile;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Scenes::SceneHandler;

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so the text can be read back on the next line.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A missing file reads as an empty string, so comparing with a non-empty text also proves that the
// file exists.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Lists direct entries only: a directory counts as one name and a link appears under its own. The
// set removes the unspecified order of directory iteration. A missing directory makes the iterator
// throw.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// The start scene as far as these components go: the managers, the manage profile's generator
// and a participant "before" it in the scan.
class ManageProfileTest : public ::testing::Test, public SceneFixture {
protected:
    // Both pointers are null until the scene is first built and are replaced by each later build.
    GenerateManageProfile* generator = nullptr;
    DataManager* dataManager = nullptr;
    // 1 after Start(); a restart shows as 2.
    int builds = 0;
    // One entry for each save that reaches the "before" participant, holding the id as it stood at
    // that moment.
    std::vector<std::string> idSeenBySave;

    void SetUp() override {
        runtime->sceneManager().AddScene("Start", [this](Scene& s) {
            ++builds;
            auto& managers = s.CreateObject("Managers");
            managers.AddComponent<DataPersistenceManager>();
            managers.AddComponent<SceneHandler>();
            dataManager = &managers.AddComponent<DataManager>();
            // Created ahead of the "Manage" object so that its save handler runs before the
            // generator has put the id in the record.
            auto& before = AddParticipant(s.CreateObject("Before"), "before");
            before.onSave = [this](AppData& d) { idSeenBySave.push_back(d.profileId); };
            generator = &s.CreateObject("Manage").AddComponent<GenerateManageProfile>();
        });
    }
    fs::path ManageFile() const { return home.data() / "manage" / PersistenceConfig::kSaveFileName; }
};

TEST_F(ManageProfileTest, FirstStartCreatesAndSavesTheManageRecord) {
    runtime->Start();
    EXPECT_FALSE(fs::exists(ManageFile())) << "nothing is written before the first frame";
    runtime->Frame();

    // Tells what the load found, not what is on disk now: it stays false although the record has
    // been saved in the same frame.
    EXPECT_FALSE(generator->HasData);
    EXPECT_EQ(generator->GetProfileId(), "manage");
    auto saved = Files().Load("manage", false);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->profileId, "manage");
    EXPECT_EQ(saved->profileName, "manage");
    EXPECT_EQ(saved->appVersion, Engine::kAppVersion);
    // The packed form of the current time is negative here, so a stamp left at zero would fail.
    EXPECT_LT(saved->lastUpdated, 0);
    EXPECT_TRUE(saved->loginPin.empty());
    EXPECT_TRUE(fs::exists(fs::path(ManageFile().string() + ".bak")));
    EXPECT_EQ(Settings::GetInt("isManageProfCreated"), 1);
    EXPECT_TRUE(log.Contains("New app created"));
    EXPECT_TRUE(log.Contains("Profile ID matches ID on DataPersistentManager. Saving data"));
    // A participant ahead of the generator in the scan sees no id yet in that first save.
    EXPECT_EQ(idSeenBySave, (std::vector<std::string>{""}));
}

TEST_F(ManageProfileTest, LaterStartsFindTheRecordAndWriteNothing) {
    runtime->Start();
    runtime->Frame();
    const std::string before = ReadText(ManageFile());
    // Clears the flag the first start set, so the last check can tell whether the second start
    // writes it again.
    Settings::DeleteAll();

    runtime->LoadScene(0);
    // Emptied after the reload but before the frame, since the record is looked up in that frame
    // and the first start's entries must not count.
    log.Clear();
    idSeenBySave.clear();
    runtime->Frame();
    EXPECT_TRUE(generator->HasData);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Profile data found for profilemanage"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Selected profile: profile manage"));
    // Empty means that no save ran at all, not merely that the file came out the same.
    EXPECT_TRUE(idSeenBySave.empty());
    EXPECT_EQ(ReadText(ManageFile()), before);
    EXPECT_FALSE(Settings::HasKey("isManageProfCreated"));
}

TEST_F(ManageProfileTest, SavesNameTheRecordManageOnlyWhileTheManageProfileIsSelected) {
    WriteProfile("manage", PackedDate::Now());
    WriteProfile("1", PackedDate::Now(), "Ada");
    runtime->Start();
    runtime->Frame();
    auto& manager = *DataPersistenceManager::Instance;
    manager.ChangeSelectedProfileId("1", true);
    log.Clear();
    manager.SaveApp();
    EXPECT_FALSE(log.Contains("Profile ID matches ID on DataPersistentManager. Saving data"));
    // The generator puts "manage" in the name when it saves its own record; "Ada" surviving shows
    // that it left the chart's record alone.
    EXPECT_EQ(Files().Load("1", false)->profileName, "Ada");
}

// The saved version is compared with the app's as text, not as numbers.
TEST_F(ManageProfileTest, LoadLogsWhetherTheAppWasUpdatedSinceTheLastSave) {
    const std::string current = Engine::kAppVersion;
    struct Case {
        std::string saved;
        bool upToDate;
    };
    // The table holds while the app's version sorts as text after "0.09.0" and not after "9". An
    // empty version sorts before any other text, so it counts as lower.
    const Case cases[] = {
        {current, true}, {"9", true}, {"0.0.9", false}, {"0.09.0", false},  // a higher number, yet lower as text
        {"", false},
    };
    WriteProfile("manage", PackedDate::Now());
    runtime->Start();
    for (const Case& c : cases) {
        AppData record;
        record.profileId = "manage";
        record.appVersion = c.saved;
        // Without this a line from an earlier case could satisfy the check.
        log.Clear();
        generator->LoadData(record);
        if (c.upToDate) {
            EXPECT_TRUE(log.Contains(LogLevel::Info, "App version is up to date.")) << c.saved;
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::Info, "Last saved App version " + c.saved +
                                                         " is lower than the current version " + current + "."))
                << c.saved;
        }
    }
    WriteProfile("1", PackedDate::Now(), "Ada");
    log.Clear();
    DataPersistenceManager::Instance->ChangeSelectedProfileId("1", true);
    EXPECT_FALSE(log.Contains("App version")) << "a chart's record is not checked";
}

TEST(VersionText, OrdersAsTextSoTenComesBeforeNine) {
    // The texts agree on "1." and then '1' is compared with '9', which settles the order; the
    // remaining digit is not reached.
    EXPECT_LT(GenerateManageProfile::CompareVersionText("1.10", "1.9"), 0);
    EXPECT_EQ(GenerateManageProfile::CompareVersionText("1.9", "1.9"), 0);
}

// A reset: settings, profiles, stray files and directories go; the log stays; links are removed
// without touching what they point at; the app starts again from the start scene.
class ResetTest : public ManageProfileTest {
protected:
    fs::path data() const { return home.data(); }
    fs::path outside() const { return home.path() / "elsewhere"; }  // not in the data directory

    // The base only registers the scene, so everything written here is in place before a test
    // calls Start().
    void SetUp() override {
        ManageProfileTest::SetUp();
        WriteProfile("manage", PackedDate::Now());
        WriteProfile("1", PackedDate::Now());
        WriteText(data() / "Player.log", "log lines\n");
        WriteText(data() / "stray.tmp", "x");
        WriteText(data() / "cache" / "deep" / "file", "x");
        WriteText(outside() / "keep" / "precious.txt", "precious");
        WriteText(outside() / "single.txt", "single");
        // One link sits at the top level and one inside a profile's directory, so both the first
        // level and the descent are tried. Following either would delete precious.txt.
        fs::create_directory_symlink(outside() / "keep", data() / "linkedDir");
        fs::create_directory_symlink(outside() / "keep", data() / "1" / "nestedLink");
        fs::create_symlink(outside() / "single.txt", data() / "linkedFile");
        Settings::SetInt("can_vibrate", 0);
        Settings::SetString("x", "y");
        // Has to succeed: otherwise the check after a later Reload() would pass simply because
        // nothing had ever been stored.
        ASSERT_TRUE(Settings::Save());
    }
    // Comparing contents catches a deleted file, which reads as empty, as well as one emptied
    // through a link.
    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadText(outside() / "keep" / "precious.txt"), "precious");
        EXPECT_EQ(ReadText(outside() / "single.txt"), "single");
    }
};

TEST_F(ResetTest, ResetDeletesEverythingButTheLogFollowsNoLinkAndRestartsAtTheStartScene) {
    // The sharing's folder beside the data directory goes too (here a link, removed as it is).
    fs::create_directory_symlink(outside() / "keep", home.path() / "sync");
    runtime->Start();
    runtime->Frame();
    ASSERT_EQ(builds, 1);
    dataManager->ResetApp();
    // symlink_status looks at the link itself. A plain exists(path) follows it and would report a
    // leftover link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.path() / "sync")));

    EXPECT_TRUE(log.Contains(LogLevel::Info, "Resetting app and destroying all persistent data"));
    EXPECT_EQ(Names(data()), (std::set<std::string>{"Player.log"}));
    EXPECT_EQ(ReadText(data() / "Player.log"), "log lines\n");
    ExpectOutsideUntouched();
    EXPECT_FALSE(Settings::HasKey("can_vibrate"));
    // Reads the store from disk again, so a reset that cleared only the values in memory would
    // bring "x" back.
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("x")) << "the emptied store was written out";

    // The two runs straddle the restart delay of 0.1 s: nothing at 0.05 s, rebuilt by 0.15 s.
    runtime->RunFor(0.05);
    EXPECT_EQ(builds, 1);
    runtime->RunFor(0.1);
    EXPECT_EQ(builds, 2) << "the start scene loads 0.1 s later";
    // The rebuilt generator needs a frame of its own before HasData and the new record mean
    // anything.
    runtime->Frame();
    EXPECT_FALSE(generator->HasData);
    EXPECT_EQ(Files().LoadAllProfiles().Keys(), (std::vector<std::string>{"manage"}))
        << "the start-up runs as on a first start";
}

TEST_F(ResetTest, ASaveBeforeTheRestartDoesNotBringTheDeletedRecordBack) {
    runtime->Start();
    runtime->Frame();
    dataManager->ResetApp();
    // Quits before the restart is due, while the old scene still stands. If its save went through,
    // a "manage" directory would appear beside the log.
    runtime->Quit();
    EXPECT_EQ(Names(data()), (std::set<std::string>{"Player.log"}));
}

TEST_F(ResetTest, DeletingTheSettingsAloneLeavesEverySaveFile) {
    runtime->Start();
    dataManager->DeleteStoredSettings();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Deleting all stored settings"));
    EXPECT_FALSE(Settings::HasKey("can_vibrate"));
    // The two records from SetUp, "manage" and "1".
    EXPECT_EQ(Files().LoadAllProfiles().Keys().size(), 2u);
    EXPECT_TRUE(fs::exists(data() / "stray.tmp"));
}

TEST_F(ResetTest, WithoutADataDirectoryTheSettingsAreStillClearedAndTheAppRestarts) {
    runtime->Start();
    // Removed after the start, so the reset itself meets the missing directory. remove_all deletes
    // links without following them.
    fs::remove_all(data());
    dataManager->ResetApp();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Failed to find persistent data path"));
    EXPECT_FALSE(Settings::HasKey("can_vibrate"));
    runtime->RunFor(0.2);
    EXPECT_EQ(builds, 2);
}

// Makes a file undeletable: a read-only directory for a user, the immutable flag for the superuser.
bool Pin(const fs::path& file, bool on) {
    // Deleting a file needs write permission on its directory, not on the file. The superuser
    // passes mode bits anyway, hence the second way.
    if (geteuid() != 0) {
        fs::permissions(file.parent_path(),
                        on ? (fs::perms::owner_read | fs::perms::owner_exec) : fs::perms::owner_all);
        return true;
    }
    const std::string command = std::string("chattr ") + (on ? "+i" : "-i") + " '" + file.string() + "' 2>/dev/null";
    // False where the command is missing or the file system refuses the flag; the caller then
    // skips its test.
    return std::system(command.c_str()) == 0;
}

TEST_F(ResetTest, WhatCannotBeDeletedEndsTheResetWithAnErrorAndNoRestart) {
    runtime->Start();
    const fs::path pinned = data() / "cache" / "deep" / "file";
    if (!Pin(pinned, true)) GTEST_SKIP() << "no way to make a file undeletable here";
    dataManager->ResetApp();
    // Undone straight after the reset, ahead of the checks, so that the tree can be deleted again.
    Pin(pinned, false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error occured when trying to delete all persistent data at path: "));
    // Three times the restart delay, so a single build means that no restart was pending.
    runtime->RunFor(0.3);
    EXPECT_EQ(builds, 1);
    ExpectOutsideUntouched();
}

TEST_F(ResetTest, ALaterDataManagerReplacesTheEarlierOne) {
    runtime->Start();
    // Kept apart because the fixture's pointer is set only by the scene builder and does not
    // follow the new component.
    DataManager* earlier = dataManager;
    auto& later = runtime->FindObject("Managers")->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance.get(), &later);
    EXPECT_FALSE(earlier->alive());
    int paths = 0;
    // Each comparison adds 0 or 1; the total of 2 is one line from each of the two managers.
    for (const auto& e : log.Entries()) paths += e.message == "Persistent Data Path: " + data().string();
    EXPECT_EQ(paths, 2);
}

}  // namespace
