// Locked for the child, unlocked for the parent: every parent's control asks for the PIN while
// the app is locked and goes on once it is given; a child's way to her chart asks for nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "app/login/ParentLock.h"
#include "app/login/PinHash.h"
#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/scenes/App.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectLayout.h"

namespace {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Login::ParentLock;
using Larkspur::Tasks::Task;

constexpr const char* kRow = "StarChartCanvas/GridArea/GridView/Grid/Row1/";

// A home an earlier run left: the PIN "1234", the guide seen, and Mia's chart with one task whose
// Monday star is given.
class ParentLockTest : public ParentAreaTest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FileDataHandler files(home.data(), std::string(PersistenceConfig::kSaveFileName),
                              PersistenceConfig::kUseEncryption);
        AppData manage;
        manage.profileId = manage.profileName = "manage";
        manage.loginPin = Larkspur::Login::PinHash::Hash("1234");
        manage.areDefaultTasksAdded = true;
        manage.addedTasksList = std::make_shared<std::vector<Task>>();
        AppData chart;
        chart.profileId = "1";
        chart.profileName = "Mia";
        chart.profileIconId = 20;
        Task tidy;
        tidy.taskId = "82d5d8fb-1373-41aa-922a-39eb7e88cf9c";
        tidy.taskName = "Tidy my room";
        tidy.taskColourId = "14F3AEFF";
        tidy.taskIconId = 4;
        manage.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{tidy});
        files.Save(manage, "manage");
        tidy.mondayStar = true;
        chart.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{tidy});
        chart.createdTasksList = std::make_shared<std::vector<Task>>();
        files.Save(chart, "1");
        Engine::Settings::SetInt("hasGuideRan", 1);
        Restart();
        Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\nexpect Login hidden\n");
    }
    ParentLock& Lock() { return *ParentLock::Of(*rt); }
};

struct ParentAction {
    const char* name;
    const char* before;  // the way to the control, locked (no PIN on it)
    const char* act;     // the child's try
    const char* done;    // what shows the action was done
    const char* notDone;
};

constexpr const char* kOpenChart = "tap name:ProfileButton\nwait 0.5\n";
constexpr const char* kOpenBar = "tap NavBar/Bar/ToggleButton\nwait 0.4\n";

class EveryParentsAction : public ParentLockTest, public ::testing::WithParamInterface<ParentAction> {};

TEST_P(EveryParentsAction, IsRefusedWithTheLoginPanelWhileLockedAndDoneOnceThePinIsGiven) {
    const ParentAction& a = GetParam();
    Engine::Settings::SetInt(ParentLock::kChildrenGiveStarsKey, 1);  // the stars a child may give stay hers
    Run(std::string(a.before) + a.act +
        "wait 0.5\n"
        "expect Login shown\n"
        "expect Login/Panel/Heading text \"Login\"\n"
        "expect Login/Panel/CancelButton shown\n" +
        a.notDone);
    EXPECT_TRUE(Lock().locked());
    // Cancel goes back with nothing done; the second try and the PIN do it.
    Run(std::string("tap Login/Panel/CancelButton\nexpect Login hidden\n") + a.notDone + a.act +
        "expect Login shown\n"
        "type Login/Panel/PinInput \"1234\"\n"
        "wait 0.5\n" +
        a.done);
    EXPECT_FALSE(Lock().locked());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryParentsAction,
    ::testing::Values(
        ParentAction{"NewChart", "", "tap ProfileCanvas/Page/NewChartButton\n",
                     "expect ProfileCanvas/Page/CreateChartPanel shown\n",
                     "expect ProfileCanvas/Page/CreateChartPanel hidden\n"},
        ParentAction{"NewWeek", "", "tap ProfileCanvas/Page/NewWeekButton\n",
                     "expect ProfileCanvas/Page/EditChartsPanel shown\n",
                     "expect ProfileCanvas/Page/EditChartsPanel hidden\n"},
        ParentAction{"TaskCatalogue", "", "tap ProfileCanvas/Page/TaskSceneButton\n",
                     "expect TaskCanvas/Page/TopBar/Title text \"Tasks\"\n", "expect ProfileCanvas shown\n"},
        ParentAction{"TasksFromTheBar", kOpenBar, "tap NavBar/Bar/TasksButton\n",
                     "expect TaskCanvas/Page/TopBar/Title text \"Tasks\"\n", "expect ProfileCanvas shown\n"},
        ParentAction{"SettingsFromTheBar", kOpenBar, "tap NavBar/Bar/SettingsButton\n",
                     "expect SettingsCanvas/Page/Title text \"Settings\"\n", "expect ProfileCanvas shown\n"},
        ParentAction{"Rename", kOpenChart, "tap StarChartCanvas/TopBar/RenameButton\n",
                     "expect StarChartCanvas/RenamePanel shown\n", "expect StarChartCanvas/RenamePanel hidden\n"},
        ParentAction{"Recolour", kOpenChart, "tap StarChartCanvas/TopBar/ColourButton\n",
                     "expect StarChartCanvas/ColourPanel shown\n", "expect StarChartCanvas/ColourPanel hidden\n"},
        ParentAction{"ReIcon", kOpenChart, "tap StarChartCanvas/TopBar/IconButton\n",
                     "expect StarChartCanvas/ChartIconPanel shown\n", "expect StarChartCanvas/ChartIconPanel hidden\n"},
        ParentAction{"Goal", kOpenChart, "tap StarChartCanvas/TopBar/GoalButton\n",
                     "expect StarChartCanvas/GoalPanel shown\n", "expect StarChartCanvas/GoalPanel hidden\n"},
        ParentAction{"SetAGoal", kOpenChart, "tap StarChartCanvas/GoalDisplay/SetGoalButton\n",
                     "expect StarChartCanvas/GoalPanel shown\n", "expect StarChartCanvas/GoalPanel hidden\n"},
        ParentAction{"AddTasks", kOpenChart, "tap StarChartCanvas/TasksButton\n",
                     "expect ProfileSettingsCanvas/TasksPanel shown\n",
                     "expect ProfileSettingsCanvas/TasksPanel hidden\n"},
        ParentAction{"Print", kOpenChart, "tap StarChartCanvas/ChartActions/PrintButton\n",
                     "expect StarChartCanvas/PrintPanel shown\n", "expect StarChartCanvas/PrintPanel hidden\n"},
        ParentAction{"TakeAStarBack", kOpenChart, "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star1\n",
                     "expect-file data/1/data.json json /addedTasksList/0/mondayStar false\n",
                     "expect-file data/1/data.json json /addedTasksList/0/mondayStar true\n"},
        ParentAction{"RemoveATask", kOpenChart,
                     "hold StarChartCanvas/GridArea/GridView/Grid/Row1/TaskTile/Tile/RemoveButton 1.2\n",
                     "expect-file data/1/data.json json /addedTasksList []\n",
                     "expect-file data/1/data.json json /addedTasksList/0/taskName \"Tidy my room\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The child's own way: the list, her chart, a star where the parent allows it, back to the list,
// with no PIN asked on the way; without the parent's leave a star asks for the PIN.
TEST_F(ParentLockTest, AChildGoesFromTheListToHerChartAndBackWithNoPin) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "children give their own stars" : "the parent gives the stars");
        Engine::Settings::SetInt(ParentLock::kChildrenGiveStarsKey, allowed ? 1 : 0);
        Run(std::string(kOpenChart) +
            "expect Login hidden\n"
            "expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n"
            "tap StarChartCanvas/ChartActions/PastWeeksButton\nwait 0.3\n"
            "expect StarChartCanvas/PastWeeksPanel shown\n"
            "expect Login hidden\n"
            "tap StarChartCanvas/PastWeeksPanel/TopBar/BackButton\nwait 0.3\n" +
            std::string("tap ") + kRow + (allowed ? "Star2" : "Star3") + "\nwait 2\n");
        if (allowed) {
            Run("expect Login hidden\n"
                "expect-file data/1/data.json json /addedTasksList/0/tuesdayStar true\n");
        } else {
            Run("expect Login shown\n"
                "expect-file data/1/data.json json /addedTasksList/0/wednesdayStar false\n"
                "tap Login/Panel/CancelButton\n");
        }
        Run("tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n"
            "expect Login hidden\n"
            "expect ProfileCanvas/Page/Title text \"My Star Charts\"\n"
            "expect ProfileCanvas/Page/LockButton/Label text \"Parent\"\n");
        EXPECT_TRUE(Lock().locked());
        Restart();
        Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\n");
    }
}

// Locked, the chart list shows a child large tiles to pick her chart from, two to a line even on
// a narrow phone; unlocked, the parent's usual ones.
TEST_F(ParentLockTest, TheLockedListHasLargeTilesAndTheParentsHasTheUsualOnes) {
    auto tile = [&] {
        return Engine::RectLayout::Size(*rt->FindObject("ProfileCanvas/Page/ChartListView/ChartList/ProfileButton"));
    };
    auto perLine = [&] {
        return rt->FindObject("ProfileCanvas/Page/ChartListView/ChartList")
            ->GetComponent<Engine::GridLayoutGroup>()
            ->constraintCount;
    };
    Run("frames 2\n");
    EXPECT_GE(tile().x, 150.0f);
    EXPECT_GE(tile().y, 170.0f);
    Run("screen 320 568\n");
    EXPECT_GE(tile().x, 130.0f);
    EXPECT_EQ(perLine(), 2);
    Run("screen 540 960\ntap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\nframes 2\n");
    EXPECT_FLOAT_EQ(tile().x, 112.0f);
    EXPECT_EQ(perLine(), 4);
    Run("tap ProfileCanvas/Page/LockButton\nframes 2\n");
    EXPECT_GE(tile().x, 150.0f);
    EXPECT_EQ(perLine(), 3);
}

// The app locks by itself after five minutes without a touch (a touch starts them again), on
// going to the background, and by the lock button; locked on a parent's screen, it goes back
// to the chart list; a pop-up a parent left open closes.
TEST_F(ParentLockTest, ItLocksAfterFiveIdleMinutesInTheBackgroundAndByTheButton) {
    Run("tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\n"
        "expect ProfileCanvas/Page/LockButton/Label text \"Lock\"\n"
        "wait 200\n"
        "tap ProfileCanvas/Page/InfoButton\nwait 0.5\ntap InfoCanvas/InfoPanel/Card/OkButton\n"
        "wait 200\n");
    EXPECT_FALSE(Lock().locked()) << "the touch 200 s in starts the five minutes again";
    Run("wait 101\nexpect ProfileCanvas/Page/LockButton/Label text \"Parent\"\n");
    EXPECT_TRUE(Lock().locked());

    Run("tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\n" + std::string(kOpenBar) +
        "tap NavBar/Bar/SettingsButton\nwait 0.5\n"
        "expect SettingsCanvas/Page/Title shown\n");
    rt->wentToBackground.Raise();  // as the front ends tell it
    Run("wait 0.5\nexpect ProfileCanvas/Page/Title shown\nexpect Login hidden\n");
    EXPECT_TRUE(Lock().locked());

    Run("tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\n" + std::string(kOpenChart) +
        "tap StarChartCanvas/TopBar/RenameButton\nexpect StarChartCanvas/RenamePanel shown\n");
    Lock().WentToBackground();
    Run("wait 0.5\nexpect StarChartCanvas hidden\nexpect ProfileCanvas/Page/Title shown\n");
    // On the chart with nothing open, the lock button keeps the chart and locks it.
    Run("tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\n" + std::string(kOpenChart) +
        "tap StarChartCanvas/LockButton\n"
        "expect StarChartCanvas shown\n"
        "expect StarChartCanvas/LockButton/Label text \"Parent\"\n"
        "tap StarChartCanvas/TopBar/RenameButton\nexpect Login shown\n");
    EXPECT_TRUE(Lock().locked());
}

TEST_F(ParentLockTest, AGuardedControlReadsAsLockedWhileTheParentAreaIs) {
    auto nameOf = [this](const char* path) {
        Engine::EventSystem& events = *Engine::EventSystem::Of(*rt);
        const auto tree = Engine::AccessibilityTree::Build(events.BuildFrame(), events.screenSize, nullptr);
        const Engine::Object* o = rt->FindObject(path);
        const Engine::AccessibleNode* n = o ? tree.FindObject(*o) : nullptr;
        return n ? n->name : std::string("(not read)");
    };
    ASSERT_TRUE(Lock().locked());
    EXPECT_EQ(nameOf("ProfileCanvas/Page/NewChartButton"), "+ New Chart, locked: asks for the PIN");
    EXPECT_EQ(nameOf("ProfileCanvas/Page/InfoButton"), "Information");  // not a parent's control
    Run("tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"1234\"\n");
    ASSERT_FALSE(Lock().locked());
    EXPECT_EQ(nameOf("ProfileCanvas/Page/NewChartButton"), "+ New Chart");
}

}  // namespace
