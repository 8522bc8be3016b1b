/*
 * Starts the whole app in a temporary home, adds a profile, a log and settings, and resets it. The
 * first checks look at what is left straight after the reset, the later ones at what the start
 * scene makes anew, so the times given to RunFor matter.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/persistence/DataManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/scenes/App.h"
#include "engine/core/Runtime.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Sorted, because the order of a directory listing is unspecified.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AppResetTest, ResetLeavesOnlyTheLogEmptiesTheSettingsAndStartsAgainAsAFirstStart) {
    TestSupport::TempHome home;
    Settings::Reload();
    Runtime rt;
    Larkspur::Scenes::App::Configure(rt);
    rt.Start(Larkspur::Scenes::kStartScene);
    rt.RunFor(0.5);  // the manage record and the default tasks are saved
    ASSERT_TRUE(fs::exists(home.data() / "manage" / "data.json"));
    // A chart of the family's, the log, and a few settings.
    fs::create_directories(home.data() / "1");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // reset.
    std::ofstream(home.data() / "1" / "data.json") << "{}";
    std::ofstream(home.data() / "Player.log") << "log lines\n";
    Settings::SetInt("can_vibrate", 0);
    Settings::SetFloat("MasterVol", -80);
    Settings::Save();

    Larkspur::DataPersistence::DataManager::Instance->ResetApp();
    // Kept short: the listing must be taken before the start scene saves the manage record again.
    rt.RunFor(0.05);
    EXPECT_EQ(Entries(home.data()), std::vector<std::string>{"Player.log"});
    EXPECT_FALSE(Settings::HasKey("can_vibrate"));
    // Reading the file again tells a store emptied on disk from one emptied only in memory.
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("MasterVol")) << "the emptied store is written out";

    // The start scene comes again and, as on a first start, makes the manage profile anew.
    rt.RunFor(0.6);
    EXPECT_EQ(rt.activeScene()->buildIndex(), Larkspur::Scenes::kStartScene);
    EXPECT_TRUE(fs::exists(home.data() / "manage" / "data.json"));
    auto manage = Larkspur::DataPersistence::DataPersistenceManager::Instance->dataHandler->Load("manage");
    ASSERT_TRUE(manage.has_value());
    ASSERT_TRUE(manage->createdTasksList);
    EXPECT_EQ(manage->createdTasksList->size(), 17u);
    EXPECT_TRUE(manage->areDefaultTasksAdded);
}

}  // namespace
