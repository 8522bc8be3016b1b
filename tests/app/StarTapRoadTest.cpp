// The road of one star tap: the cell raises the star event, the goal display counts it, the
// row toggles the day flag of the chart's first entry with the row's task id, and the chart's
// file is written after the listeners have run.
#include "ChartSceneFixture.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/tasks/PopulateStarChartGrid.h"

namespace {

using namespace ChartTest;
using Larkspur::DataPersistence::DataPersistenceManager;
using Larkspur::Stars::Star;

class StarTapRoad : public ChartScene {
protected:
    void SetUp() override {
        ChartScene::SetUp();
        catalogue = {MakeTask("aaaaaaaa-0000-0000-0000-000000000001", "Brush teeth"),
                     MakeTask("aaaaaaaa-0000-0000-0000-000000000002", "Tidy room")};
        WriteManage();
    }
};

TEST_F(StarTapRoad, TheStarEventIsCountedBeforeTheChartIsSavedBothWays) {
    WriteChart("1", "Mia", {catalogue[0]}, 1, "Zoo");
    Start();
    OpenChart("1");
    std::vector<std::string> seen;  // event value, then the day flag in the file at that moment
    auto handle = Star::starEvent.Subscribe([&](const std::string& v) {
        seen.push_back(v);
        seen.emplace_back((*Read("1").addedTasksList)[0].mondayStar ? "saved" : "unsaved");
    });
    Tap(Cell(1, 1).object());
    EXPECT_TRUE((*Read("1").addedTasksList)[0].mondayStar);
    EXPECT_EQ(view.goalDisplay->starCount, 1);
    EXPECT_TRUE(log.Contains("Goal Reached! Claim your reward of: Zoo"));
    rt->RunFor(3);
    Tap(*view.goalReachedModal->FindChild("Card/CloseButton"));
    rt->RunFor(1);
    Tap(Cell(1, 1).object());
    Star::starEvent.Unsubscribe(handle);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "unsaved", "0", "saved"}));
    EXPECT_FALSE((*Read("1").addedTasksList)[0].mondayStar);
    EXPECT_EQ(view.goalDisplay->starCount, 0);
}

TEST_F(StarTapRoad, RowsOfARepeatedTaskToggleItsFirstEntryAndQuickLoadsBuildEachRowOnce) {
    Task first = catalogue[0];
    first.mondayStar = first.sundayStar = true;
    Task again = catalogue[0];
    again.taskName = "Brush teeth again";
    WriteChart("1", "Mia", {first, again});
    Start();
    OpenChart("1");
    // Two loads within the rebuild's delay: each rebuild is complete, the last one stays.
    DataPersistenceManager::Instance->LoadApp();
    DataPersistenceManager::Instance->LoadApp();
    rt->RunFor(0.3);
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Brush teeth again", "Brush teeth"}));
    std::string days;
    for (int d = 1; d <= 7; ++d) days += Cell(2, d).isAdded ? '1' : '0';
    EXPECT_EQ(days, "1000001");
    EXPECT_EQ(view.goalDisplay->starCount, 2);

    // The top row is the second entry, but the toggle lands on the first one with that id.
    Tap(Cell(1, 3).object());
    AppData saved = Read("1");
    EXPECT_TRUE((*saved.addedTasksList)[0].wednesdayStar);
    EXPECT_FALSE((*saved.addedTasksList)[1].wednesdayStar);
}

TEST_F(StarTapRoad, AnUnknownDayIsLoggedAndSavedUnchangedAndAnUnknownTaskSavesNothing) {
    WriteChart("1", "Mia", {catalogue[0]});
    Start();
    OpenChart("1");
    auto& grid = *view.grid;
    log.Clear();
    grid.SetStarState("aaaaaaaa-0000-0000-0000-000000000002", "3");  // not on this chart
    EXPECT_FALSE(log.Contains("Saved app"));

    grid.SetStarState(catalogue[0].taskId, "8");
    EXPECT_TRUE(log.Contains("Star Id out of bounds. Should return a value of 1 to 7"));
    EXPECT_TRUE(log.Contains("Saved app"));
    AppData saved = Read("1");
    const Task& row = (*saved.addedTasksList)[0];
    for (bool day : {row.mondayStar, row.tuesdayStar, row.wednesdayStar, row.thursdayStar, row.fridayStar,
                     row.saturdayStar, row.sundayStar})
        EXPECT_FALSE(day);
}

}  // namespace
