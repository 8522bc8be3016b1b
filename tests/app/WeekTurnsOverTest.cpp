// The week turning over: opened in a new calendar week with stars left from the last one, the
// chart list asks the parent once; starting the week keeps it in Past weeks before anything is
// cleared; "Start each new week by itself" does it without asking.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ParentAreaTestSupport.h"
#include "app/chart/NewWeekPrompt.h"

namespace {

using Larkspur::NewWeekPrompt;

class WeekTurnsOverTest : public ParentAreaTest::AppTest {
protected:
    Engine::LocalDateTime now = Engine::LocalDateTime::FromParts(2026, 3, 4, 10, 0, 0);  // a Wednesday
    void SetUp() override {
        Engine::LocalDateTime::SetClock([this] { return now; });
        AppTest::SetUp();
    }
    nlohmann::json Json(const std::string& file) {
        std::ifstream in(home.data() / "1" / file);
        return nlohmann::json::parse(in);
    }
    int StarsOnFile() {
        int stars = 0;
        const nlohmann::json chart = Json("data.json");
        for (const auto& t : chart["addedTasksList"])
            for (const char* d : {"mondayStar", "tuesdayStar", "wednesdayStar", "thursdayStar", "fridayStar",
                                  "saturdayStar", "sundayStar"})
                stars += t[d].get<bool>() ? 1 : 0;
        return stars;
    }
    static std::string Stars(std::initializer_list<int> days) {
        std::string s;
        for (int d : days)
            s += "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star" + std::to_string(d) + "\nwait 0.3\n";
        return s + "wait 2\n";
    }
    // Started again, locked, at the chart list.
    void StartAt(const Engine::LocalDateTime& when) {
        Run("quit\n");
        now = when;
        Restart();
        Run("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\nwait 0.5\n");
    }
};

TEST_F(WeekTurnsOverTest, TheNextMondayAsksOnceAndStartingKeepsTheWeekBeforeClearingIt) {
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nframes 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "tap name:ProfileButton\nwait 0.5\n"
        "tap StarChartCanvas/TasksButton\nwait 0.5\n"
        "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton\"\nwait 0.5\n" +
        Stars({1, 2, 3}));
    ASSERT_EQ(StarsOnFile(), 3);
    // The same week, later: nothing to ask.
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 8, 20, 0, 0));
    Run("expect ProfileCanvas/Page/NewWeekPrompt hidden\n");

    // Monday, 00:00 of the next week.
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 9, 0, 0, 1));
    Run("expect ProfileCanvas/Page/NewWeekPrompt shown\n"
        "expect ProfileCanvas/Page/NewWeekPrompt/Card/Summary text \"Mia: 3 \xE2\x98\x85 last week\"\n"
        // A child can put it off; starting the week is the parent's.
        "tap ProfileCanvas/Page/NewWeekPrompt/Card/StartButton\n"
        "expect Login shown\n"
        "tap Login/Panel/CancelButton\n");
    EXPECT_EQ(StarsOnFile(), 3);
    Run("tap ProfileCanvas/Page/NewWeekPrompt/Card/StartButton\n"
        "type Login/Panel/PinInput \"1234\"\nwait 0.5\n"
        "expect ProfileCanvas/Page/NewWeekPrompt hidden\n"
        "expect UndoCanvas/UndoBar/Text text \"New week started: 3 stars kept in Past weeks\"\n"
        "expect-log \"Week kept for profile 1: 3 of 7 stars\"\n");
    EXPECT_EQ(StarsOnFile(), 0);
    const nlohmann::json history = Json("weeks.json");
    const auto& weeks = history["weeks"];
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0]["starsGiven"], 3);
    EXPECT_EQ(weeks[0]["rows"][0]["taskName"], "Play nicely");

    // Asked once a week: the same Monday again asks nothing.
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 9, 9, 0, 0));
    Run("expect ProfileCanvas/Page/NewWeekPrompt hidden\n");
}

TEST_F(WeekTurnsOverTest, KeepGoingKeepsTheStarsAndByItselfStartsTheWeekWithoutAsking) {
    Run(std::string(kFirstStartToCharts) +
        "tap ProfileCanvas/Page/NewChartButton\n"
        "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\nframes 2\n"
        "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
        "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
        "tap name:ProfileButton\nwait 0.5\n"
        "tap StarChartCanvas/TasksButton\nwait 0.5\n"
        "tap \"ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer/Play nicely/AddButton\"\nwait 0.5\n" +
        Stars({4, 5}));
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 10, 7, 0, 0));
    Run("tap ProfileCanvas/Page/NewWeekPrompt/Card/LaterButton\n"
        "expect ProfileCanvas/Page/NewWeekPrompt hidden\n");
    // "Later" asks again at the next start; "Keep going" does not, and keeps the stars.
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 10, 8, 0, 0));
    Run("expect ProfileCanvas/Page/NewWeekPrompt shown\n"
        "tap ProfileCanvas/Page/NewWeekPrompt/Card/KeepGoingButton\n"
        "type Login/Panel/PinInput \"1234\"\nwait 0.5\n"
        "expect ProfileCanvas/Page/NewWeekPrompt hidden\n");
    EXPECT_EQ(StarsOnFile(), 2);
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 11, 8, 0, 0));
    Run("expect ProfileCanvas/Page/NewWeekPrompt hidden\n");
    EXPECT_FALSE(std::filesystem::exists(home.data() / "1" / "weeks.json") && !Json("weeks.json")["weeks"].empty());

    // The week after, the parent has it start by itself from then on.
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 16, 8, 0, 0));
    Run("tap ProfileCanvas/Page/NewWeekPrompt/Card/ByItselfButton\n"
        "type Login/Panel/PinInput \"1234\"\nwait 0.5\n");
    EXPECT_EQ(StarsOnFile(), 0);
    EXPECT_EQ(Engine::Settings::GetInt(NewWeekPrompt::kByItselfKey), 1);
    Run("expect UndoCanvas/UndoBar shown\n"
        "tap name:ProfileButton\nwait 0.5\n" +
        Stars({1}));
    StartAt(Engine::LocalDateTime::FromParts(2026, 3, 23, 8, 0, 0));
    Run("expect ProfileCanvas/Page/NewWeekPrompt hidden\n");
    EXPECT_EQ(StarsOnFile(), 0);
    EXPECT_EQ(Json("weeks.json")["weeks"].size(), 2u);
}

}  // namespace
