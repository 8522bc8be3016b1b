// What the screens say is so: the goal panel counts the stars on the chart, a name longer than
// its field says so as it is typed, and a long name is never split between its letters.
#include <string>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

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

// Letters as wide as a W (the estimate's are half as wide): a name of fourteen letters without a
// space does not fit its line at its size.
struct WideLetters : Engine::EstimatedTextMetrics {
    float Width(const Engine::Text&, std::string_view text, float fontSize) override {
        return static_cast<float>(Engine::Utf8::CountCodePoints(text)) * fontSize;
    }
};

// Such a name shrinks on its line, and where it still does not fit it ends in an ellipsis: on
// the chart list's tile, in the New week panel's list and in the chart's title it is never
// broken in two between its letters.
TEST_F(AppTest, AFourteenLetterNameIsNeverSplitBetweenItsLetters) {
    WideLetters wide;
    Engine::Text::SetMetrics(&wide);
    struct Back {
        ~Back() { Engine::Text::SetMetrics(nullptr); }
    } back;
    auto oneLine = [&](const std::string& path) {
        SCOPED_TRACE(path);
        const auto& text = Get<Engine::Text>(path);
        const Engine::TextLines& lines = text.Lines(Engine::RectLayout::Size(text.object()));
        ASSERT_EQ(lines.lines.size(), 1u) << lines.lines.back();
        const std::string& line = lines.lines.front();
        EXPECT_TRUE(line.find("Bartholomewsen") != std::string::npos || line.ends_with("\xE2\x80\xA6")) << line;
    };
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Bartholomewsen\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nframes 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\nwait 1.5\n");
    oneLine("ProfileCanvas/Page/ChartListView/ChartList/ProfileButton/Name");
    Run("tap ProfileCanvas/Page/NewWeekButton\nwait 0.5\n");
    oneLine("ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/ListView/List/EditChart1/Name");
    Run("tap ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/CloseButton\nwait 0.5\n"
        "tap name:ProfileButton\nwait 0.5\n");
    oneLine("StarChartCanvas/Header/Title");
}

}  // namespace
