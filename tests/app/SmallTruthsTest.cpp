// What the screens say is so: the goal panel counts the stars on the chart, and a name longer
// than its field says so as it is typed.
#include <string>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "engine/ui/Text.h"

namespace {

using ParentAreaTest::AppTest;

constexpr const char* kMiaWithATask =
    "tap ProfileCanvas/Page/NewChartButton\n"
    "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
    "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
    "frames 2\n"
    "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
    "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
    "tap name:ProfileButton\nwait 0.5\n"
    "tap StarChartCanvas/TasksButton\nwait 0.5\n"
    "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton\"\nwait 0.5\n";

TEST_F(AppTest, TheGoalPanelCountsTheStarsOnTheChart) {
    std::string stars;
    for (int day = 1; day <= 7; ++day)
        stars += "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star" + std::to_string(day) + "\nwait 0.3\n";
    Run(std::string(kFirstStartToCharts) + kMiaWithATask + stars +
        "wait 3\n"
        "tap StarChartCanvas/TopBar/GoalButton\nwait 0.6\n"
        "expect StarChartCanvas/GoalPanel/Card/StarsOnChart text \"Stars on the chart now: 7\"\n"
        "expect StarChartCanvas/GoalPanel/Card/GoalAmountInput value \"0\"\n"
        "tap StarChartCanvas/GoalPanel/Card/CloseButton\nwait 0.6\n"
        // One taken back: the panel counts again when it opens.
        "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star3\nwait 0.3\n"
        "tap StarChartCanvas/TopBar/GoalButton\nwait 0.6\n"
        "expect StarChartCanvas/GoalPanel/Card/StarsOnChart text \"Stars on the chart now: 6\"\n");
}

TEST_F(AppTest, ANameLongerThanItsFieldSaysSoAsItIsTyped) {
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "expect ProfileCanvas/Page/CreateChartPanel/Card/NameInput/Counter text \"0/14\"\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Ana\"\n"
        "expect ProfileCanvas/Page/CreateChartPanel/Card/NameInput/Counter text \"3/14\"\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Maximiliana Josefina\"\n"
        "expect ProfileCanvas/Page/CreateChartPanel/Card/NameInput value \"Maximiliana Jo\"\n"
        "expect ProfileCanvas/Page/CreateChartPanel/Card/NameInput/Counter text \"14/14\"\n");
    const auto& counter = Get<Engine::Text>("ProfileCanvas/Page/CreateChartPanel/Card/NameInput/Counter");
    const auto& typed = Get<Engine::Text>("ProfileCanvas/Page/CreateChartPanel/Card/NameInput/Text");
    EXPECT_NE(counter.color, typed.color) << "a full field's count stands out";
    // The reward and the rename fields count too; a reward loaded into the field shows its count.
    Run("tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nframes 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "tap name:ProfileButton\nwait 0.5\n"
        "tap StarChartCanvas/TopBar/GoalButton\nwait 0.6\n"
        "type StarChartCanvas/GoalPanel/Card/RewardInput \"Zoo\"\n"
        "expect StarChartCanvas/GoalPanel/Card/RewardInput/Counter text \"3/30\"\n"
        "tap StarChartCanvas/GoalPanel/Card/ConfirmButton\nwait 0.6\n"
        "tap StarChartCanvas/TopBar/GoalButton\nwait 0.6\n"
        "expect StarChartCanvas/GoalPanel/Card/RewardInput/Counter text \"3/30\"\n"
        "tap StarChartCanvas/GoalPanel/Card/CloseButton\nwait 0.6\n"
        "tap StarChartCanvas/TopBar/RenameButton\nwait 0.3\n"
        "type StarChartCanvas/RenamePanel/Card/NameInput \"Maximiliana Josefina\"\n"
        "expect StarChartCanvas/RenamePanel/Card/NameInput/Counter text \"14/14\"\n");
}

}  // namespace
