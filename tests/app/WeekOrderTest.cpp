// The chart's days in the order of the family's week: a week from Sunday shows Sunday first, over
// the grid and in every row, while a star given on it is still the record's Sunday.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ChartSceneFixture.h"
#include "engine/locale/WeekStart.h"

namespace {

class WeekOrder : public ChartTest::ChartScene {
protected:
    // The children's names as they stand on the screen from left to right.
    std::vector<std::string> Names(Engine::Object& parent, const std::string& prefix) {
        std::vector<std::pair<float, std::string>> placed;
        for (int i = 0; i < parent.childCount(); ++i)
            if (parent.child(i)->name.rfind(prefix, 0) == 0)
                placed.emplace_back(events->ScreenCenter(*parent.child(i)).x, parent.child(i)->name);
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> names;
        names.reserve(placed.size());
        for (const auto& [x, name] : placed) names.push_back(name);
        return names;
    }
    void TearDown() override {
        Engine::Settings::DeleteKey(Engine::WeekStart::kSettingKey);
        ChartScene::TearDown();
    }
};

TEST_F(WeekOrder, AWeekFromSundayShowsSundayFirstAndKeepsTheRecordsDays) {
    Engine::Settings::SetString(Engine::WeekStart::kSettingKey, "sunday");
    WriteManage();
    WriteChart("1", "Mia", {ChartTest::MakeTask("t1", "Tidy my room")});
    Start();
    OpenChart("1");
    const std::vector<std::string> days = {"Day7", "Day1", "Day2", "Day3", "Day4", "Day5", "Day6"};
    Engine::Object& headers = *rt->FindObjectsOfType<Larkspur::Stars::Star>().front()->object().parent();
    EXPECT_EQ(Names(headers, "Star"),
              (std::vector<std::string>{"Star7", "Star1", "Star2", "Star3", "Star4", "Star5", "Star6"}));
    // The day letters over the grid, beside the grid's view among the grid area's children.
    Engine::Object* dayHeaders = nullptr;
    for (Engine::Object* o = view.gridContent; o && !dayHeaders; o = o->parent())
        dayHeaders = o->FindChild("DayHeaders");
    ASSERT_NE(dayHeaders, nullptr);
    EXPECT_EQ(Names(*dayHeaders, "Day"), days);
    EXPECT_EQ(dayHeaders->FindChild("Day7")->GetComponent<Engine::Text>()->text, "S");

    // The first column's star is the record's Sunday.
    Larkspur::Stars::Star& sunday = Cell(1, 7);
    Tap(sunday.object());
    rt->RunFor(3);
    const auto row = Read("1").addedTasksList->front();
    EXPECT_TRUE(row.sundayStar);
    EXPECT_FALSE(row.mondayStar);
}

TEST_F(WeekOrder, AWeekFromMondayIsTheAppsOwnOrder) {
    Engine::Settings::SetString(Engine::WeekStart::kSettingKey, "monday");
    WriteManage();
    WriteChart("1", "Mia", {ChartTest::MakeTask("t1", "Tidy my room")});
    Start();
    OpenChart("1");
    Engine::Object& row = *rt->FindObjectsOfType<Larkspur::Stars::Star>().front()->object().parent();
    EXPECT_EQ(Names(row, "Star"),
              (std::vector<std::string>{"Star1", "Star2", "Star3", "Star4", "Star5", "Star6", "Star7"}));
}

}  // namespace
