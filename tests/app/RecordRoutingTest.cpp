// Every change a screen makes to a chart reaches the chart's file and stays there through the
// next save and the quit, whether the chart was made in this run of the app (its button then
// takes part in the saves) or loaded from disk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "app/persistence/AppData.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/ui/Text.h"

namespace {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

constexpr const char* kTidy = "82d5d8fb-1373-41aa-922a-39eb7e88cf9c";  // "Tidy my room", a default task
constexpr const char* kGrid = "StarChartCanvas/GridArea/GridView/Grid";
constexpr const char* kDrawer = "ProfileSettingsCanvas/TasksPanel/Card/TaskDrawerView/TaskDrawer";

struct Change {
    const char* name;
    std::string steps;                // from the open chart
    std::vector<std::string> checks;  // "POINTER VALUE" of the chart's file afterwards
    bool rowLeft;                     // a row is left for a further star
};

const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"rename",
         "tap StarChartCanvas/TopBar/RenameButton\n"
         "type StarChartCanvas/RenamePanel/Card/NameInput \"Zed\"\n"
         "tap StarChartCanvas/RenamePanel/Card/ConfirmButton\n"
         "expect StarChartCanvas/Header/Title text \"Zed's Star Chart\"\n",
         {"/profileName \"Zed\""},
         true},
        {"colour",
         "tap StarChartCanvas/TopBar/ColourButton\n"
         "tap StarChartCanvas/ColourPanel/Card/Swatches/Swatch2\n"
         "tap StarChartCanvas/ColourPanel/Card/ConfirmButton\n",
         {"/profileColourId \"FFC93CFF\""},
         true},
        {"icon",
         "tap StarChartCanvas/TopBar/IconButton\n"
         "frames 2\n"
         "tap StarChartCanvas/ChartIconPanel/Card/GridView/Grid/Fox/Frame\n"
         "tap StarChartCanvas/IconConfirmPanel/Card/ConfirmButton\n",
         {"/profileIconId 23"},
         true},
        {"goal",
         "tap StarChartCanvas/TopBar/GoalButton\n"
         "wait 0.5\n"
         "type StarChartCanvas/GoalPanel/Card/GoalAmountInput \"5\"\n"
         "type StarChartCanvas/GoalPanel/Card/RewardInput \"Park\"\n"
         "tap StarChartCanvas/GoalPanel/Card/ConfirmButton\n"
         "wait 0.5\n",
         {"/goalAmount 5", "/goalReward \"Park\""},
         true},
        {"star", std::string("tap ") + kGrid + "/Row1/Star3\nwait 3\n", {"/addedTasksList/0/wednesdayStar true"}, true},
        {"task added",
         "tap StarChartCanvas/TasksButton\n"
         "wait 0.5\n"
         "scroll-to \"" +
             std::string(kDrawer) +
             "/Play nicely/AddButton\"\n"
             "tap \"" +
             std::string(kDrawer) +
             "/Play nicely/AddButton\"\n"
             "wait 0.5\n",
         {"/addedTasksList/1/taskName \"Play nicely\"", "/addedTasksList/0/taskName \"Tidy my room\""},
         true},
        {"task removed",
         std::string("hold ") + kGrid + "/Row1/TaskTile/Tile/RemoveButton 1.2\nwait 0.3\n",
         {"/addedTasksList []"},
         false},
    };
    return changes;
}

struct Case {
    bool madeThisRun;
    std::size_t change;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(info.param.madeThisRun ? "MadeThisRun_" : "LoadedFromDisk_") +
                       Changes()[info.param.change].name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

class ChartHomeTest : public ParentAreaTest::AppTest {
protected:
    // A chart "Mia" with the cat icon and one row, "Tidy my room", as an earlier run saved it.
    void SeedChart(int goal = 0) {
        AppData data;
        data.goalAmount = goal;
        data.profileId = "1";
        data.profileName = "Mia";
        data.profileIconId = 20;
        data.profileColourId = "FFFFFF";
        Task tidy;
        tidy.taskId = kTidy;
        tidy.taskName = "Tidy my room";
        tidy.taskColourId = "14F3AEFF";
        tidy.taskIconId = 4;
        tidy.isDefaultTask = true;
        data.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{tidy});
        data.createdTasksList = std::make_shared<std::vector<Task>>();
        FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName), PersistenceConfig::kUseEncryption)
            .Save(data, "1");
    }
};

class RecordRoutingTest : public ChartHomeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RecordRoutingTest, TheChangeIsInTheFileAfterItTheNextSaveAndTheQuit) {
    const Change& change = Changes()[GetParam().change];
    if (!GetParam().madeThisRun) SeedChart();

    std::string script = kFirstStartToCharts;
    if (GetParam().madeThisRun) {
        // Made now, its button joins the saves; it gets its row from the tasks panel.
        script +=
            "tap ProfileCanvas/Page/NewChartButton\n"
            "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"Mia\"\n"
            "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
            "frames 2\n"
            "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
            "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
            "expect-file data/1/data.json json /profileName \"Mia\"\n"
            // The parent's PIN and catalogue stay in the manage record.
            "expect-file data/1/data.json json /loginPin \"\"\n"
            "expect-file data/1/data.json json /createdTasksList []\n"
            "wait 1.5\n"
            "tap text:\"Mia\"\n"
            "wait 0.3\n"
            "tap StarChartCanvas/TasksButton\n"
            "wait 0.5\n"
            "scroll-to \"" +
            std::string(kDrawer) +
            "/Tidy my room/AddButton\"\n"
            "tap \"" +
            std::string(kDrawer) +
            "/Tidy my room/AddButton\"\n"
            "wait 0.5\n"
            "expect-file data/1/data.json json /addedTasksList/0/taskId \"" +
            kTidy + "\"\n";
    } else {
        script +=
            "wait 1.5\n"
            "tap text:\"Mia\"\n"
            "wait 0.3\n";
    }
    script += "expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n";
    script += change.steps;
    std::string checks;
    for (const std::string& check : change.checks) checks += "expect-file data/1/data.json json " + check + "\n";
    script += checks;
    // A further save (a star on Friday), then the quit's own save: neither takes the change back.
    if (change.rowLeft) script += std::string("tap ") + kGrid + "/Row1/Star5\nwait 3\n" + checks;
    script += "quit\n" + checks;
    Run(script);
}

// An icon picked and then refused on "Use this icon?" stays a pick: the next save (a star) and
// the quit write the chart's own icon.
TEST_F(ChartHomeTest, AnIconRefusedOnTheQuestionIsNotSavedByTheNextStar) {
    SeedChart();
    Run(std::string(kFirstStartToCharts) +
        "wait 1.5\n"
        "tap text:\"Mia\"\n"
        "wait 0.3\n"
        "tap StarChartCanvas/TopBar/IconButton\n"
        "frames 2\n"
        "tap StarChartCanvas/ChartIconPanel/Card/GridView/Grid/Fox/Frame\n"
        "tap StarChartCanvas/IconConfirmPanel/Card/CloseButton\n"
        "expect StarChartCanvas/IconConfirmPanel hidden\n"
        "tap " +
        std::string(kGrid) +
        "/Row1/Star2\n"
        "wait 3\n"
        "expect-file data/1/data.json json /addedTasksList/0/tuesdayStar true\n"
        "expect-file data/1/data.json json /profileIconId 20\n"
        "quit\n"
        "expect-file data/1/data.json json /profileIconId 20\n");
}

// Mia open (goal 5, one row "Tidy my room"), with Leo saved beside her (goal 9, "Play nicely").
class OpenChartTest : public ChartHomeTest {
protected:
    void OpenMiaBesideLeo() {
        SeedChart(5);
        AppData leo;
        leo.profileId = "2";
        leo.profileName = "Leo";
        Task play;
        play.taskId = "78e9e035-beae-469c-8813-694927424c2d";
        play.taskName = "Play nicely";
        play.taskColourId = "FF9933FF";
        play.taskIconId = 7;
        leo.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{play});
        leo.goalAmount = 9;
        FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName), PersistenceConfig::kUseEncryption)
            .Save(leo, "2");
        Run(std::string(kFirstStartToCharts) + "wait 1.5\ntap text:\"Mia\"\nwait 0.3\n");
    }
    // Mia's row is on the grid, and its star reaches her file alone (not Leo's).
    static std::string MiasRowTakesAStarAlone() {
        return std::string("expect ") + kGrid + "/Row1/TaskTile/Tile/Name text \"Tidy my room\"\n" + "tap " + kGrid +
               "/Row1/Star4\nwait 3\n"
               "expect-file data/1/data.json json /addedTasksList/0/thursdayStar true\n"
               "expect-file data/2/data.json json /addedTasksList/0/thursdayStar false\n";
    }
    // What the app loads while a chart is open: the manage record, or another chart (a new-week
    // cycle loads each in turn).
    static void LoadMeanwhile(const std::string& id) {
        Larkspur::DataPersistence::DataPersistenceManager::Instance->ChangeSelectedProfileId(id, true);
    }
};

// The tasks panel names the open chart and adds to it, whatever record is loaded meanwhile.
TEST_F(OpenChartTest, TheTasksPanelAddsToTheOpenChartAfterTheManageRecordLoads) {
    OpenMiaBesideLeo();
    LoadMeanwhile("manage");
    Run("wait 0.3\n"
        "tap StarChartCanvas/TasksButton\n"
        "wait 0.5\n"
        "expect ProfileSettingsCanvas/TasksPanel/Card/Title text \"Add tasks for Mia\"\n"
        "scroll-to \"" +
        std::string(kDrawer) +
        "/Play nicely/AddButton\"\n"
        "tap \"" +
        kDrawer +
        "/Play nicely/AddButton\"\n"
        "wait 0.5\n"
        "expect-file data/1/data.json json /addedTasksList/1/taskName \"Play nicely\"\n"
        "expect-file data/manage/data.json json /addedTasksList []\n");
}

// The goal panel shows the open chart's goal and name after the manage record was loaded.
TEST_F(OpenChartTest, TheGoalPanelKeepsTheOpenChartsGoalAfterTheManageRecordLoads) {
    OpenMiaBesideLeo();
    LoadMeanwhile("manage");
    Run("wait 0.3\n"
        "tap StarChartCanvas/TopBar/GoalButton\n"
        "wait 0.5\n"
        "expect StarChartCanvas/GoalPanel/Card/GoalAmountInput text \"5\"\n"
        "expect StarChartCanvas/GoalDisplay/GoalText text \"Stars Until Goal: 5\"\n");
    EXPECT_EQ(Get<Engine::Text>("StarChartCanvas/GoalPanel/Card/Title").text, "Manage goal & Reward for \nMia");
}

// The grid keeps the open chart's rows while another chart is loaded, and its star goes into the
// open chart's file alone.
TEST_F(OpenChartTest, TheGridKeepsTheOpenChartsRowsWhileAnotherChartLoads) {
    OpenMiaBesideLeo();
    LoadMeanwhile("2");
    Run("wait 0.3\n" + MiasRowTakesAStarAlone());
}

// The chart view's own edits (its colour, here) follow the open chart while another chart is
// loaded: the title stays on it and the colour reaches its file alone.
TEST_F(OpenChartTest, TheChartViewsEditsStayOnTheOpenChartWhileAnotherChartLoads) {
    OpenMiaBesideLeo();
    LoadMeanwhile("2");
    Run("wait 0.3\n"
        "tap StarChartCanvas/TopBar/ColourButton\n"
        "tap StarChartCanvas/ColourPanel/Card/Swatches/Swatch2\n"
        "tap StarChartCanvas/ColourPanel/Card/ConfirmButton\n"
        "expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n"
        "expect-file data/1/data.json json /profileColourId \"FFC93CFF\"\n"
        "expect-file data/1/data.json json /profileName \"Mia\"\n"
        "expect-file data/2/data.json json /profileName \"Leo\"\n");
}

// The open chart's screens follow their own chart whatever else is loaded meanwhile (the manage
// record, or another chart as a new-week cycle loads them): the title, the rows, the goal and the
// tasks panel stay on it, and its star and its rename go into its own file.
TEST_F(OpenChartTest, TheOpenChartsScreensStayOnItWhateverIsLoadedMeanwhile) {
    OpenMiaBesideLeo();
    LoadMeanwhile("manage");
    Run("wait 0.3\n"
        "expect StarChartCanvas/GoalDisplay/GoalText text \"Stars Until Goal: 5\"\n");
    EXPECT_EQ(Get<Engine::Text>("ProfileSettingsCanvas/TasksPanel/Card/Title").text, "Add tasks for Mia");
    EXPECT_EQ(Get<Engine::Text>("StarChartCanvas/GoalPanel/Card/Title").text, "Manage goal & Reward for \nMia");

    LoadMeanwhile("2");
    Run("wait 0.3\n"
        "expect StarChartCanvas/Header/Title text \"Mia's Star Chart\"\n" +
        MiasRowTakesAStarAlone() +
        "tap StarChartCanvas/TopBar/RenameButton\n"
        "type StarChartCanvas/RenamePanel/Card/NameInput \"Zed\"\n"
        "tap StarChartCanvas/RenamePanel/Card/ConfirmButton\n"
        "expect StarChartCanvas/Header/Title text \"Zed's Star Chart\"\n"
        "expect-file data/1/data.json json /profileName \"Zed\"\n"
        "expect-file data/1/data.json json /addedTasksList/0/thursdayStar true\n"
        "expect-file data/2/data.json json /profileName \"Leo\"\n");
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (bool made : {true, false})
        for (std::size_t i = 0; i < Changes().size(); ++i) cases.push_back({made, i});
    return cases;
}

// Three charts made one after another from the creation panel, and the checks that each file
// holds its own chart (its id, name and icon).
struct MadeCharts {
    std::string steps, files;
};
MadeCharts MakeThreeCharts() {
    struct Made {
        const char* name;
        const char* icon;
        int iconId;
    };
    const Made charts[] = {{"Mia", "Cat", 20}, {"Leo", "Fox", 23}, {"Ada", "Cat", 20}};
    MadeCharts made;
    for (const Made& c : charts)
        made.steps += std::string("tap ProfileCanvas/Page/NewChartButton\n") +
                      "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"" + c.name + "\"\n" +
                      "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
                      "frames 2\n"
                      "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/" +
                      c.icon + "/Frame\n" + "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\nwait 0.5\n";
    for (int i = 0; i < 3; ++i) {
        const std::string file = "expect-file data/" + std::to_string(i + 1) + "/data.json json ";
        made.files += file + "/profileId \"" + std::to_string(i + 1) + "\"\n";
        made.files += file + "/profileName \"" + charts[i].name + "\"\n";
        made.files += file + "/profileIconId " + std::to_string(charts[i].iconId) + "\n";
    }
    return made;
}

// Three charts made in one run: each file holds its own chart, and the quit's save (of the chart
// made last, still held) writes no other chart's button into it. Every chart button of the list
// takes part in the saves of its own chart only.
TEST_F(ChartHomeTest, ThreeChartsMadeInOneRunKeepTheirOwnFilesThroughTheQuit) {
    const MadeCharts made = MakeThreeCharts();
    Run(std::string(kFirstStartToCharts) + made.steps + made.files + "quit\n" + made.files);
}

// The same three charts, then a star on the first and a rename of the second: those reach their
// own files alone, and the list shows each chart on its own button before and after.
TEST_F(ChartHomeTest, ThreeChartsMadeInOneRunEachKeepTheirOwnFile) {
    const MadeCharts made = MakeThreeCharts();
    std::string script = std::string(kFirstStartToCharts) + made.steps + made.files;
    const std::string buttons =
        "expect text:\"Mia\" shown\nexpect text:\"Leo\" shown\nexpect text:\"Ada\" shown\n"
        "expect text:\"manage\" missing\n";
    script += buttons;
    script += std::string("wait 1.5\ntap text:\"Mia\"\nwait 0.3\n") +
              "tap StarChartCanvas/TasksButton\nwait 0.5\n"
              "scroll-to \"" +
              kDrawer +
              "/Tidy my room/AddButton\"\n"
              "tap \"" +
              kDrawer +
              "/Tidy my room/AddButton\"\nwait 0.5\n"
              "tap " +
              kGrid +
              "/Row1/Star2\nwait 3\n"
              "tap StarChartCanvas/TopBar/BackButton\nwait 1.5\n" +
              buttons +
              "tap text:\"Leo\"\nwait 0.3\n"
              "tap StarChartCanvas/TopBar/RenameButton\n"
              "type StarChartCanvas/RenamePanel/Card/NameInput \"Max\"\n"
              "tap StarChartCanvas/RenamePanel/Card/ConfirmButton\n"
              "expect StarChartCanvas/Header/Title text \"Max's Star Chart\"\n";
    std::string after = made.files;
    after.replace(after.find("/profileName \"Leo\""), std::string("/profileName \"Leo\"").size(),
                  "/profileName \"Max\"");
    after +=
        "expect-file data/1/data.json json /addedTasksList/0/tuesdayStar true\n"
        "expect-file data/2/data.json json /addedTasksList []\n"
        "expect-file data/3/data.json json /addedTasksList []\n";
    script += after + "quit\n" + after;
    Run(script);
}

// Which record reaches which participant, for every kind of interest: the manage record, one
// named profile (none while the name is empty), the selected record, the selected chart, nothing.
TEST(RecordScopeCovers, EachKindCoversExactlyItsRecords) {
    using Larkspur::DataPersistence::RecordScope;
    struct Row {
        RecordScope scope;
        const char* record;
        const char* selected;
        bool covers;
    };
    const Row rows[] = {
        {RecordScope::Nothing(), "1", "1", false},
        {RecordScope::Nothing(), "manage", "manage", false},
        {RecordScope::ManageRecord(), "manage", "1", true},
        {RecordScope::ManageRecord(), "1", "1", false},
        {RecordScope::OneProfile("2"), "2", "1", true},
        {RecordScope::OneProfile("2"), "1", "2", false},
        {RecordScope::OneProfile(""), "", "", false},
        {RecordScope::OneProfile("manage"), "manage", "1", true},
        {RecordScope::SelectedRecord(), "1", "1", true},
        {RecordScope::SelectedRecord(), "manage", "manage", true},
        {RecordScope::SelectedRecord(), "2", "1", false},
        {RecordScope::SelectedChart(), "1", "1", true},
        {RecordScope::SelectedChart(), "manage", "manage", false},
        {RecordScope::SelectedChart(), "2", "1", false},
        {RecordScope::SelectedChart(), "", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("record ") + r.record + ", selected " + r.selected + ", kind " +
                     std::to_string(static_cast<int>(r.scope.kind)) + " " + r.scope.profileId);
        EXPECT_EQ(r.scope.Covers(r.record, r.selected, "manage"), r.covers);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, RecordRoutingTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
