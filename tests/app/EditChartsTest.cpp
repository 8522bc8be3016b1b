/*
 * Runs the new week over chart files: opening the chart list, ticking charts, then resetting or
 * deleting them. SetUp writes charts 1 and 2, builds the scene and opens the list. The tests tick
 * boxes, so that the selector gathers ids, and call the editor's methods, which work through those
 * ids in order. Changes to charts are read back from disk, not from the widgets. A scene load
 * fills the parts again, so lookups after a reload reach the new scene.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TaskSceneSupport.h"
#include "app/chart/EditCharts.h"
#include "app/info/InfoManager.h"
#include "app/profiles/EditProfilePopulator.h"
#include "app/profiles/ProfileMultiSelector.h"
#include "app/profiles/SelectProfileInvoker.h"
#include "app/scenes/EditChartsSection.h"
#include "app/scenes/UiKit.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Toggle.h"

namespace {

using namespace TaskTest;
using Engine::LogLevel;
using Engine::Object;
using Larkspur::EditCharts;
using Larkspur::Scenes::EditChartsParts;

Task Starred(const std::string& id, const std::string& name) {
    Task t = Row(id, name);
    t.mondayStar = t.thursdayStar = t.sundayStar = true;
    return t;
}
// False only when all seven days are off, so one star left behind by a reset shows.
bool AnyStar(const Task& t) {
    return t.mondayStar || t.tuesdayStar || t.wednesdayStar || t.thursdayStar || t.fridayStar || t.saturdayStar ||
           t.sundayStar;
}

// The chart list's new week over the managers every scene brings, with charts 1 and 2 on disk.
class EditChartsTest : public ::testing::Test, public TaskSceneFixture {
protected:
    // Refilled by the scene builder on each load; pointers kept from before a reload belong to the
    // old scene.
    EditChartsParts parts;
    int loads = 0;

    // The charts must be on disk before the runtime starts, since the list opened at the end of
    // SetUp shows what is there.
    void SetUp() override {
        WriteChart("1", "Mia", {Starred("a1", "Tidy"), Starred("a2", "Read")}, 5, "Ice cream");
        WriteChart("2", "Leo", {Starred("a1", "Tidy")}, 3, "Park");
        AddScenes(2, [this](Engine::Scene& s) {
            ++loads;
            Object& managers = Larkspur::Scenes::BuildManagers(s);
            Object& page = Larkspur::Scenes::UiKit::MakeCanvas(s, "Page");
            Object& newWeek = Larkspur::Scenes::BuildNewWeekButton(page);
            parts = Larkspur::Scenes::BuildEditCharts(page, newWeek, nullptr);
            Larkspur::Scenes::BuildInfoPanel(s, managers);
        });
        runtime->Start(2);
        runtime->RunFor(0.2);
        Open();
    }
    EditCharts& edit() { return *parts.editCharts; }
    std::vector<std::string>& ticked() { return parts.selector->selectedProfileIDs; }
    // Goes through the new-week button, as a user would, then lets two frames pass before a test
    // looks for items.
    void Open() {
        parts.newWeekButton->GetComponent<Engine::Button>()->Press();
        runtime->Frame();
        runtime->Frame();
    }
    // Finds a chart's box by its item's name. In a long list only built items exist, so the chart
    // must be in view.
    Engine::Toggle& Box(const std::string& id) {
        Object* item = parts.list->FindChild("EditChart" + id);
        EXPECT_NE(item, nullptr) << id;
        return *item->GetComponent<Engine::Toggle>();
    }
    std::string Warning() { return Larkspur::Info::InfoManager::Instance->infoContent->text; }
    AppData Saved(const std::string& id) { return *Files().Load(id, false); }
};

TEST_F(EditChartsTest, TicksAreKeptInTheOrderOfTickingEachOnceAndTickAllAddsOnlyWhatIsMissing) {
    EXPECT_EQ(parts.selector->GetSelectedProfileCount(), 0);
    // Ticks 2 then 1, unticks 2 and ticks it again: 2 moves behind 1, which gives 1, 2 and not the
    // first order.
    Box("2").SetIsOn(true);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Invoking OnSelectedProfileEvent: Selected2"));
    Box("1").SetIsOn(true);
    Box("2").SetIsOn(false);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Invoking OnSelectedProfileEvent: Deselected2"));
    Box("2").SetIsOn(true);
    EXPECT_EQ(ticked(), (std::vector<std::string>{"1", "2"}));

    // Leaves 2 alone in the list, so tick-all has only 1 to append. A second report for 2 would
    // log the refusal warning tested below.
    Box("1").SetIsOn(false);
    log.Clear();
    parts.selector->SelectAll();
    EXPECT_EQ(ticked(), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // Reports that do not match the list are refused and change nothing.
    Larkspur::Profiles::SelectProfileInvoker::OnSelectedProfileEvent.Raise(true, "1");
    // These reports are raised on the event itself, past the boxes: 1 is in the list already, and
    // 7 was never in it.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot add profile ID: 1 as it is already in the list"));
    Larkspur::Profiles::SelectProfileInvoker::OnSelectedProfileEvent.Raise(false, "7");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot remove profile ID: 7 as it is not in the list"));
    EXPECT_EQ(ticked(), (std::vector<std::string>{"2", "1"}));

    // Opening the panel again lists the charts afresh with none ticked.
    Open();
    EXPECT_TRUE(ticked().empty());
    EXPECT_FALSE(Box("1").isOn());
}

// Charts ticked 2 then 1: each is loaded, reset and written before the next; the scene then
// shows the last one; goals and rows stay.
TEST_F(EditChartsTest, ResetStarsWritesEachTickedChartInTickOrderAndKeepsGoalsAndRows) {
    Box("2").SetIsOn(true);
    Box("1").SetIsOn(true);
    edit().StartNewWeek();
    ASSERT_TRUE(edit().isEditChartsPanelOpen);
    log.Clear();
    edit().ResetStars();

    const std::string text = log.Text();
    // Both charts have a task a1, so only the profile number tells the lines apart; the smaller
    // position was logged first.
    const auto leo = text.find("Reset stars for task a1 for profile 2");
    const auto mia = text.find("Reset stars for task a1 for profile 1");
    ASSERT_NE(leo, std::string::npos);
    ASSERT_NE(mia, std::string::npos);
    EXPECT_LT(leo, mia);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Stars Reset"));
    EXPECT_TRUE(Played("ConfirmClick"));
    for (const char* id : {"1", "2"}) {
        SCOPED_TRACE(id);
        AppData chart = Saved(id);
        for (const Task& t : *chart.addedTasksList) EXPECT_FALSE(AnyStar(t));
    }
    EXPECT_EQ(Saved("1").addedTasksList->size(), 2u);
    EXPECT_EQ(Saved("1").goalAmount, 5);
    EXPECT_EQ(Saved("2").goalReward, "Park");
    EXPECT_EQ(DataPersistenceManager::Instance->GetSelectedprofileID(), "1");
    EXPECT_EQ(DataPersistenceManager::Instance->appData->profileName, "Mia");
    EXPECT_FALSE(edit().isEditChartsPanelOpen);
    EXPECT_FALSE(edit().isResetStarsPressed);
}

TEST_F(EditChartsTest, EachResetChangesOnlyWhatItNames) {
    struct Case {
        const char* name;
        void (EditCharts::*action)();
        int goal;
        const char* reward;
        std::size_t rows;
        // Read only when rows is not 0; with no rows there is no star to look for.
        bool stars;
        const char* logLine;
    };
    const Case cases[] = {
        {"goals", &EditCharts::ResetGoals, 0, "", 2, true, "Goals Reset"},
        {"tasks", &EditCharts::ResetTasks, 5, "Ice cream", 0, false, "Tasks Reset"},
        {"all", &EditCharts::ResetAll, 0, "", 0, false, "All Reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier round has changed chart 1 on disk, so it is written afresh, and Open then
        // lists it without a tick.
        WriteChart("1", "Mia", {Starred("a1", "Tidy"), Starred("a2", "Read")}, 5, "Ice cream");
        Open();
        Box("1").SetIsOn(true);
        edit().StartNewWeek();
        log.Clear();
        (edit().*c.action)();
        AppData chart = Saved("1");
        EXPECT_EQ(chart.goalAmount, c.goal);
        EXPECT_EQ(chart.goalReward, c.reward);
        ASSERT_EQ(chart.addedTasksList->size(), c.rows);
        if (c.rows) {
            EXPECT_EQ(AnyStar(chart.addedTasksList->front()), c.stars);
        }
        EXPECT_EQ(chart.profileName, "Mia");
        EXPECT_EQ(chart.profileIconId, 20);
        EXPECT_EQ(chart.profileColourId, "FF9933");
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.logLine));
        EXPECT_EQ(Saved("2").goalAmount, 3) << "an unticked chart is untouched";
    }
}

TEST_F(EditChartsTest, WithNothingTickedTheNewWeekWarnsAndAResetWritesNothing) {
    // The time of the last write is taken first, because a reset with nothing ticked still logs
    // and plays its sound as usual; only the untouched file shows that nothing was done.
    const auto before = std::filesystem::last_write_time(home.data() / "1" / PersistenceConfig::kSaveFileName);
    edit().StartNewWeek();
    EXPECT_EQ(Warning(), "Please select at least one chart to edit.");
    EXPECT_FALSE(edit().isEditChartsPanelOpen);
    runtime->RunFor(0.5);
    EXPECT_FALSE(parts.panel->activeSelf());

    log.Clear();
    edit().ResetStars();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Stars Reset"));
    EXPECT_TRUE(Played("ConfirmClick"));
    EXPECT_EQ(std::filesystem::last_write_time(home.data() / "1" / PersistenceConfig::kSaveFileName), before);
    EXPECT_TRUE(AnyStar(Saved("1").addedTasksList->front()));
}

// Deleting removes every ticked chart (never the manage profile) and loads the main scene again
// once the step is over.
TEST_F(EditChartsTest, DeletingRemovesEveryTickedChartButManageThenReloadsTheScene) {
    parts.selector->SelectAll();
    // Put in by hand, as the list does not offer manage: it is empty at the end of this test while
    // that profile remains.
    ticked().emplace_back("manage");
    edit().StartNewWeek();
    const int before = loads;
    edit().DeleteCharts();
    EXPECT_FALSE(std::filesystem::exists(home.data() / "1"));
    EXPECT_FALSE(std::filesystem::exists(home.data() / "2"));
    EXPECT_TRUE(std::filesystem::exists(home.data() / "manage"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, " Request deletion of all data for profile 1"));
    EXPECT_FALSE(log.Contains(" Request deletion of all data for profile manage"));
    EXPECT_EQ(loads, before) << "the scene loads after the step";
    // DeleteCharts only asks for the scene; the count goes up, by exactly one, once the runtime
    // runs again.
    runtime->RunFor(0.1);
    EXPECT_EQ(loads, before + 1);
    Open();
    EXPECT_EQ(parts.list->childCount(), 0);
}

// A long list builds only the items in view and a few beyond and reuses them as it scrolls; each
// chart keeps its tick wherever the list stands, and tick-all ticks the charts not built too.
TEST_F(EditChartsTest, ALongListBuildsTheItemsInViewAndKeepsEveryChartsTick) {
    constexpr int kCharts = 60;
    // Starts at 3 because SetUp has written 1 and 2. The reload and the Open that follow list all
    // 60.
    for (int i = 3; i <= kCharts; ++i) WriteChart(std::to_string(i), "Child " + std::to_string(i), {Row("a1", "Tidy")});
    runtime->LoadScene(2);
    runtime->RunFor(0.2);
    Open();
    Larkspur::Profiles::EditProfilePopulator& list = *parts.populator;
    ASSERT_EQ(list.ItemCount(), kCharts);
    const auto built = list.BuiltItems();
    EXPECT_LT(built.size(), 16u);
    EXPECT_EQ(parts.list->childCount(), static_cast<int>(built.size()));
    // The list is as tall as all its charts: the items' places are kept for those not built.
    const float itemsTall = Engine::RectLayout::Size(*parts.list).y;
    // Sixty items of 56 with 59 gaps of 6 make 3360 + 354 = 3714.
    EXPECT_NEAR(itemsTall, kCharts * 56 + (kCharts - 1) * 6, 1.0f);

    // The list shows the charts in the order the file system lists them.
    const auto idOf = [](const Engine::Object* item) { return item->name.substr(std::string("EditChart").size()); };
    // The ids are taken from the built items because that order need not run 1, 2, 3.
    const std::string first = idOf(built[0]), second = idOf(built[1]);
    Box(first).SetIsOn(true);
    list.BringIntoView(kCharts - 1);
    runtime->Frame();
    const auto atEnd = list.BuiltItems();
    ASSERT_EQ(atEnd.size(), built.size()) << "the items are reused, not built again";
    const std::string last = idOf(atEnd.back()), beforeLast = idOf(atEnd[atEnd.size() - 2]);
    EXPECT_EQ(parts.list->FindChild("EditChart" + first), nullptr) << "its item shows another chart now";
    // A reused item must take the tick of the chart it now shows, not keep the one set for the
    // first chart.
    EXPECT_FALSE(Box(last).isOn());
    Box(last).SetIsOn(true);
    list.BringIntoView(0);
    runtime->Frame();
    EXPECT_TRUE(Box(first).isOn());
    EXPECT_FALSE(Box(second).isOn());
    EXPECT_EQ(ticked(), (std::vector<std::string>{first, last}));

    log.Clear();
    parts.selector->SelectAll();
    ASSERT_EQ(ticked().size(), static_cast<std::size_t>(kCharts));
    // Tick-all appends after the two ticks already there, in list order: first, last, second and
    // so on. It ends with the last chart but one, as the last chart already stands at index 1.
    EXPECT_EQ(ticked()[2], second);
    EXPECT_EQ(ticked().back(), beforeLast);
    // The list stands at its start here, so this chart has no item, yet its event is raised all
    // the same.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Invoking OnSelectedProfileEvent: Selected" + beforeLast));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    list.BringIntoView(kCharts / 2);
    runtime->Frame();
    for (Engine::Object* item : list.BuiltItems())
        EXPECT_TRUE(item->GetComponent<Engine::Toggle>()->isOn()) << "a chart ticked while not built shows its tick";
}

// The app may be closed in the frame between the deletion and the scene's reload: the save on
// quitting must not write the deleted chart's record into the profile selected after it.
TEST_F(EditChartsTest, QuittingRightAfterADeletionKeepsTheRemainingRecords) {
    const auto catalogue = SavedCatalogue();
    Box("1").SetIsOn(true);
    edit().StartNewWeek();
    edit().DeleteCharts();
    // No frame runs between the deletion and this call, so the reload is still to come and the
    // save on quitting meets the state the deletion left.
    runtime->Quit();
    runtime->Frame();
    EXPECT_FALSE(std::filesystem::exists(home.data() / "1"));
    const AppData manage = Saved("manage");
    // Mia's record has a goal of 5, a reward and two rows, so any of it written into manage would
    // show here.
    EXPECT_EQ(manage.goalAmount, 0);
    EXPECT_TRUE(manage.goalReward.empty());
    EXPECT_TRUE(!manage.addedTasksList || manage.addedTasksList->empty());
    EXPECT_EQ(SavedCatalogue().size(), catalogue.size());
    const AppData leo = Saved("2");
    EXPECT_EQ(leo.profileName, "Leo");
    EXPECT_EQ(leo.goalAmount, 3);
}

}  // namespace
