// Undo: what takes a child's work away (a task off her chart, a star taken back, a new week
// started) shows "Undo" for six seconds, and Undo puts back on disk exactly what was there: the
// rows in their places with their stars, the goal, and Past weeks without the week kept.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ParentAreaTestSupport.h"

namespace {

constexpr const char* kGrid = "StarChartCanvas/GridArea/GridView/Grid";
constexpr const char* kDrawer = "ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer";
constexpr const char* kActions = "ProfileCanvas/Page/EditChartsPanel/Card/ActionsPage";

class UndoTest : public ParentAreaTest::AppTest {
protected:
    Engine::LocalDateTime now = Engine::LocalDateTime::FromParts(2026, 3, 4, 10, 0, 0);  // a Wednesday
    void SetUp() override {
        Engine::LocalDateTime::SetClock([this] { return now; });
        AppTest::SetUp();
    }
    std::filesystem::path Dir() const { return home.data() / "1"; }
    static nlohmann::json Read(const std::filesystem::path& file) {
        if (!std::filesystem::exists(file)) return nullptr;
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    // The chart as its file holds it, without the stamps every save writes anew.
    nlohmann::json Chart() const {
        nlohmann::json chart = Read(Dir() / "data.json");
        chart.erase("lastUpdated");
        chart.erase("appVersion");
        return chart;
    }
    nlohmann::json Weeks() const { return Read(Dir() / "weeks.json"); }

    static std::string AddTask(const std::string& name) {
        return "tap StarChartCanvas/TasksButton\nwait 0.5\n"
               "scroll-to \"" +
               std::string(kDrawer) + "/" + name + "/AddButton\"\ntap \"" + std::string(kDrawer) + "/" + name +
               "/AddButton\"\nwait 0.5\n";
    }
    static std::string Star(int row, int day) {
        return std::string("tap ") + kGrid + "/Row" + std::to_string(row) + "/Star" + std::to_string(day) +
               "\nwait 2\n";
    }
    // Mia's chart, open and unlocked: two rows with three stars between them, and a goal of three
    // stars for the park, reached.
    void MiasChart() {
        Run(std::string(kFirstStartToCharts) +
            "tap ProfileCanvas/Page/NewChartButton\n"
            "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
            "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nframes 2\n"
            "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
            "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
            "tap name:ProfileButton\nwait 0.5\n" +
            AddTask("Play nicely") + AddTask("Tidy my room") +
            "tap StarChartCanvas/TopBar/GoalButton\nwait 0.5\n"
            "type StarChartCanvas/GoalPanel/Card/GoalAmountInput \"3\"\n"
            "type StarChartCanvas/GoalPanel/Card/RewardInput \"Park\"\n"
            "tap StarChartCanvas/GoalPanel/Card/ConfirmButton\nwait 0.5\n" +
            Star(1, 1) + Star(1, 2) + Star(2, 3) +
            "expect StarChartCanvas/GoalReachedModal shown\n"
            "tap StarChartCanvas/GoalReachedModal/Card/CloseButton\nwait 0.3\n"
            "expect StarChartCanvas/GoalDisplay/RewardText shown\n");
    }
    void Undo() { Run("expect UndoCanvas/UndoBar shown\ntap UndoCanvas/UndoBar/UndoButton\nwait 0.5\n"); }
};

// On the chart: the bar says what was done; Undo puts it back where it was, the goal reached
// with it and no second celebration; after six seconds the offer is gone.
TEST_F(UndoTest, ARemovedTaskAndATakenBackStarComeBackExactlyAsTheyWere) {
    MiasChart();
    const nlohmann::json before = Chart();
    ASSERT_EQ(before["addedTasksList"].size(), 2u);

    Run(std::string("hold ") + kGrid + "/Row2/TaskTile/Tile/RemoveButton 1.2\nwait 0.3\n" +
        "expect UndoCanvas/UndoBar/Text text \"Task removed\"\n"
        "expect StarChartCanvas/GoalDisplay/RewardText hidden\n");
    ASSERT_EQ(Chart()["addedTasksList"].size(), 1u);
    Undo();
    EXPECT_EQ(Chart(), before);
    Run("expect UndoCanvas/UndoBar hidden\n"
        "expect StarChartCanvas/GridArea/GridView/Grid/Row2/TaskTile/Tile/Name text \"Play nicely\"\n"
        "expect StarChartCanvas/GoalDisplay/RewardText shown\n"
        "wait 3\nexpect StarChartCanvas/GoalReachedModal hidden\n");

    // Taken back through the same path, the tasks panel: the same undo.
    Run(AddTask("Play nicely") + "expect UndoCanvas/UndoBar/Text text \"Task removed\"\n");
    Undo();
    EXPECT_EQ(Chart(), before);

    Run(Star(2, 3) + "expect UndoCanvas/UndoBar/Text text \"Star taken back\"\n");
    EXPECT_FALSE(Chart()["addedTasksList"][0]["wednesdayStar"].get<bool>());
    // A pop-up over the chart keeps every tap: the bar stands aside until it closes.
    Run("tap StarChartCanvas/TopBar/GoalButton\nwait 0.5\nexpect UndoCanvas/UndoBar hidden\n"
        "tap StarChartCanvas/GoalPanel/Card/CloseButton\nwait 0.5\n");
    Undo();
    EXPECT_EQ(Chart(), before);
    Run("wait 3\nexpect StarChartCanvas/GoalReachedModal hidden\n");

    // Six seconds later the offer is over, and stays so on the chart list.
    Run(Star(2, 3) +
        "wait 4.2\nexpect UndoCanvas/UndoBar hidden\n"
        "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\nexpect UndoCanvas/UndoBar hidden\n");
    EXPECT_FALSE(Chart()["addedTasksList"][0]["wednesdayStar"].get<bool>());
}

// The offer outlives the screen: back on the list the bar is still there; locked, its Undo
// asks for the PIN first, keeps the offer while it asks, and takes the work back once it is given.
TEST_F(UndoTest, TheOfferGoesWithTheParentToTheListAndAsksForThePinWhenLocked) {
    MiasChart();
    const nlohmann::json before = Chart();
    Run(std::string("hold ") + kGrid + "/Row2/TaskTile/Tile/RemoveButton 1.2\nwait 0.3\n" +
        "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n"
        "tap ProfileCanvas/Page/LockButton\n"
        "expect UndoCanvas/UndoBar shown\n"
        // A child's tap asks for the PIN; the offer stands while it is asked, and after a Cancel.
        "tap UndoCanvas/UndoBar/UndoButton\n"
        "expect Login shown\nwait 8\n"
        "tap Login/Panel/CancelButton\nwait 0.3\n"
        "expect UndoCanvas/UndoBar shown\n"
        "tap UndoCanvas/UndoBar/UndoButton\n"
        "expect Login shown\n"
        "type Login/Panel/PinInput \"1234\"\nwait 0.5\n"
        "expect UndoCanvas/UndoBar hidden\n");
    EXPECT_EQ(Chart(), before);
}

// A new week started from the question at the week's turn: Undo gives each chart its stars
// back, takes the week out of Past weeks and asks again.
TEST_F(UndoTest, ANewWeekStartedComesBackWithItsStarsAndWithoutItsPastWeek) {
    MiasChart();
    const nlohmann::json before = Chart();
    const nlohmann::json weeksBefore = Weeks();
    Run("quit\n");
    now = Engine::LocalDateTime::FromParts(2026, 3, 9, 8, 0, 0);  // the next Monday
    Restart();
    Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2.5\n"
        "tap ProfileCanvas/Page/NewWeekPrompt/Card/StartButton\n"
        "type Login/Panel/PinInput \"1234\"\nwait 0.5\n"
        "expect UndoCanvas/UndoBar/Text text \"New week started: 3 stars kept in Past weeks\"\n");
    ASSERT_EQ(Weeks()["weeks"].size(), 1u);
    ASSERT_NE(Chart(), before);
    Undo();
    EXPECT_EQ(Chart(), before);
    EXPECT_EQ(Weeks(), weeksBefore);
    Run("expect ProfileCanvas/Page/NewWeekPrompt shown\n"
        "expect ProfileCanvas/Page/NewWeekPrompt/Card/Summary text \"Mia: 3 \xE2\x98\x85 last week\"\n");
}

// Each action of the New week panel, taken back: the chart and its Past weeks as they were.
TEST_F(UndoTest, EveryResetOfTheNewWeekPanelIsTakenBack) {
    MiasChart();
    const nlohmann::json before = Chart();
    const nlohmann::json weeksBefore = Weeks();
    Run("tap StarChartCanvas/TopBar/BackButton\nwait 0.5\n");
    const struct {
        const char* button;
        const char* said;
    } resets[] = {
        {"ResetStarsButton", "New week started: 3 stars kept in Past weeks"},
        {"ResetGoalsButton", "Goals reset"},
        {"ResetTasksButton", "Tasks reset"},
        {"ResetAllButton", "Goals and tasks reset"},
    };
    for (const auto& reset : resets) {
        SCOPED_TRACE(reset.button);
        Run(std::string("tap ProfileCanvas/Page/NewWeekButton\nwait 0.5\n"
                        "toggle ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/ListView/List/EditChart1\n"
                        "tap ProfileCanvas/Page/EditChartsPanel/Card/ChoosePage/NextButton\nwait 0.3\n"
                        "tap ") +
            kActions + "/" + reset.button + "\nwait 0.5\n" + "expect UndoCanvas/UndoBar/Text text \"" + reset.said +
            "\"\n");
        ASSERT_NE(Chart(), before);
        Undo();
        EXPECT_EQ(Chart(), before);
        EXPECT_EQ(Weeks(), weeksBefore);
    }
}

}  // namespace
