// Faults that lost a family's data or state above the single file: each case here lost it before.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "app/login/PinHash.h"
#include "app/persistence/AppData.h"
#include "app/persistence/DataManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class RecordFaultsTest : public ParentAreaTest::AppTest {
protected:
    FileDataHandler Files() const {
        return FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName),
                               PersistenceConfig::kUseEncryption);
    }
    fs::path SaveFile(const std::string& id) const { return home.data() / id / PersistenceConfig::kSaveFileName; }
    fs::path Backup(const std::string& id) const { return fs::path(SaveFile(id).string() + ".bak"); }

    // The parent's record as an earlier run left it: PIN "1234", the catalogue, one custom task.
    AppData ManageWithPin() {
        AppData data;
        data.profileId = data.profileName = "manage";
        data.loginPin = Larkspur::Login::PinHash::Hash("1234");
        data.areDefaultTasksAdded = true;
        Task custom;
        custom.taskId = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";
        custom.taskName = "Feed the cat";
        custom.taskColourId = "14A3FAFF";
        custom.taskIconId = 20;
        data.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{custom});
        data.addedTasksList = std::make_shared<std::vector<Task>>();
        return data;
    }
    void SeedChart(const std::string& id, const std::string& name) {
        AppData data;
        data.profileId = id;
        data.profileName = name;
        data.profileIconId = 20;
        data.addedTasksList = std::make_shared<std::vector<Task>>();
        data.createdTasksList = std::make_shared<std::vector<Task>>();
        Files().Save(data, id);
    }
};

// The manage record's save file lost (emptied or gone) beside its backup: the backup comes back,
// with the PIN and the custom task, and the app asks for the PIN instead of offering to make one.
TEST_F(RecordFaultsTest, ALostManageFileIsRolledBackAndThePinGateStaysShut) {
    for (bool removeIt : {false, true}) {
        SCOPED_TRACE(removeIt ? "missing" : "empty");
        Files().Save(ManageWithPin(), "manage");
        const std::string backup = ReadBytes(Backup("manage"));
        if (removeIt) fs::remove(SaveFile("manage"));
        else WriteBytes(SaveFile("manage"), "");
        Engine::Settings::SetInt("hasGuideRan", 1);
        Restart();
        Run("wait 0.5\n"
            "tap Start/Splash/ContinuePanel\n"
            "wait 2\n"
            "expect Login hidden\n"
            "tap ProfileCanvas/Page/LockButton\n"
            "expect Login/Panel/Heading text \"Login\"\n"
            "expect-log \"Had to roll back to backup file at: \"\n"
            "type Login/Panel/PinInput \"1234\"\n"
            "expect Login hidden\n"
            "quit\n");
        EXPECT_EQ(Files().Load("manage", false)->createdTasksList->front().taskName, "Feed the cat");
        EXPECT_TRUE(Larkspur::Login::PinHash::Matches(Files().Load("manage", false)->loginPin, "1234"));
    }
}

// Directories that are on disk but do not load are never written over: not by the manage
// record's creation, not by a new chart taking the id.
TEST_F(RecordFaultsTest, ProfilesThatDoNotLoadAreNeverOverwritten) {
    WriteBytes(SaveFile("manage"), "{\"loginPin\": ");  // damaged, no backup
    WriteBytes(SaveFile("1"), "{\"profileName\": ");    // damaged, no backup
    const std::string manageBytes = ReadBytes(SaveFile("manage"));
    const std::string chartBytes = ReadBytes(SaveFile("1"));
    Engine::Settings::SetInt("hasGuideRan", 1);
    Restart();
    Run("wait 0.5\n"
        "tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "type Login/Panel/PinInput \"1234\"\n"
        "type Login/Panel/PinInput \"1234\"\n"
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Ava\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
        "frames 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "expect-file data/2/data.json json /profileName \"Ava\"\n"
        "quit\n");
    EXPECT_EQ(ReadBytes(SaveFile("manage")), manageBytes);
    EXPECT_EQ(ReadBytes(SaveFile("1")), chartBytes);
}

// The guide's "shown" flag is written when the guide shows: a phone kills apps instead of
// quitting them, and the guide must not come back after that.
TEST_F(RecordFaultsTest, TheSetUpGuideStaysShownAfterTheAppIsKilled) {
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\nexpect SetUpGuide/Panel shown\n");
    rt.reset();  // killed: no quit, nothing saved on the way out
    FreshProcess();
    Boot();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\nexpect SetUpGuide/Panel hidden\n");
}

// A warning shown while the panel fades out from the last one stays (the pending close is called
// off), and the back key's close question keeps working afterwards.
TEST_F(RecordFaultsTest, AWarningDuringTheFadeOutStaysAndTheBackKeyKeepsWorking) {
    Run(std::string(kFirstStartToCharts) +
        "key back\n"
        "wait 0.5\n"
        "expect text:\"Are you sure you want to close the app?\" shown\n"
        "tap InfoCanvas/InfoPanel/Card/OkButton\n"
        "wait 0.1\n"
        "key back\n"
        "wait 1\n"
        "expect InfoCanvas/InfoPanel shown\n"
        "expect text:\"Are you sure you want to close the app?\" shown\n"
        "expect InfoCanvas/InfoPanel/Card/CloseAppButton shown\n"
        "tap InfoCanvas/InfoPanel/Card/OkButton\n"
        "wait 1\n"
        "expect InfoCanvas/InfoPanel hidden\n"
        "key back\n"
        "wait 0.5\n"
        "expect InfoCanvas/InfoPanel shown\n");
}

// A task added from "More tasks" closes both task panels, back to the chart.
TEST_F(RecordFaultsTest, AnAddFromMoreTasksClosesBothTaskPanels) {
    SeedChart("1", "Mia");
    const std::string drawer = "ProfileSettingsCanvas/PremiumTasksPanel/Card/PremiumTaskDrawerView/PremiumTaskDrawer";
    Run(std::string(kFirstStartToCharts) +
        "wait 1.5\n"
        "tap text:\"Mia\"\n"
        "wait 0.3\n"
        "tap StarChartCanvas/TasksButton\n"
        "wait 0.5\n"
        "tap ProfileSettingsCanvas/TasksPanel/Card/PremiumTasksButton\n"
        "wait 0.5\n"
        "scroll-to \"" +
        drawer +
        "/Brush my teeth/AddButton\"\n"
        "tap \"" +
        drawer +
        "/Brush my teeth/AddButton\"\n"
        "wait 1\n"
        "expect ProfileSettingsCanvas/TasksPanel hidden\n"
        "expect ProfileSettingsCanvas/PremiumTasksPanel hidden\n"
        "expect-file data/1/data.json json /addedTasksList/0/taskName \"Brush my teeth\"\n"
        "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star1\n");
}

// A reset cut short (here a chart that cannot be deleted) deletes the charts before the manage
// record, so no state has charts without the parent's PIN.
TEST_F(RecordFaultsTest, AResetCutShortNeverLeavesChartsWithoutTheManageRecord) {
    if (::geteuid() != 0) GTEST_SKIP() << "blocking a deletion needs root (a tmpfs mounted inside a chart)";
    Files().Save(ManageWithPin(), "manage");
    for (int i = 1; i <= 6; ++i) SeedChart(std::to_string(i), "Child " + std::to_string(i));
    // The chart listed last is the one that cannot go: every other directory, the manage one
    // included, comes before it in the order the reset finds them.
    std::string blocker;
    for (const auto& e : fs::directory_iterator(home.data()))
        if (e.path().filename() != "manage") blocker = e.path().filename().string();
    const fs::path mountPoint = home.data() / blocker / "busy";
    fs::create_directories(mountPoint);
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k"), 0);
    Engine::Settings::SetInt("hasGuideRan", 1);
    Restart();
    Run(std::string(kLaterStartToCharts));
    Engine::Log::Capture log;
    Larkspur::DataPersistence::DataManager::Instance->ResetApp();
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error occured when trying to delete all persistent data"))
        << log.Text();
    EXPECT_TRUE(fs::exists(home.data() / blocker)) << "the reset was not cut short";
    ASSERT_TRUE(fs::exists(SaveFile("manage"))) << "charts are left without the parent's record";
    EXPECT_TRUE(Larkspur::Login::PinHash::Matches(Files().Load("manage", false)->loginPin, "1234"));
}

// A scene load lists the profiles once, and that one listing serves the start-up selection, the
// login and the profile dictionary: what the listing finds wrong is reported once per load.
TEST_F(RecordFaultsTest, ASceneLoadListsTheProfilesOnce) {
    Files().Save(ManageWithPin(), "manage");
    SeedChart("1", "Mia");
    fs::create_directories(home.data() / "notes");    // no save file: skipped
    WriteBytes(SaveFile("3"), "{\"profileName\": ");  // damaged, no backup
    Engine::Settings::SetInt("hasGuideRan", 1);
    Restart();
    Run("wait 0.5\n");
    Engine::Log::Capture log;
    Run("tap Start/Splash/ContinuePanel\n"
        "wait 2\n"
        "wait 1.5\n"
        "expect text:\"Mia\" shown\n");
    auto times = [&](const std::string& text) {
        int n = 0;
        for (const auto& e : log.Entries()) n += e.message.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(times("does not contain data: notes"), 1) << log.Text();
    EXPECT_EQ(times("Tried to load profile but something went wrong. ProfileId: 3"), 1) << log.Text();
}

}  // namespace
