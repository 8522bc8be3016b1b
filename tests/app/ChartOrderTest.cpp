// The chart list keeps the order the charts were made in: across restarts, whatever order the
// file system lists the directories in and whichever ids were free, and after a sync.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParentAreaTestSupport.h"
#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/profiles/ListedChart.h"
#include "app/sync/RecordMerge.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

class ChartOrderTest : public ParentAreaTest::AppTest {
protected:
    FileDataHandler Files() const {
        return FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName),
                               PersistenceConfig::kUseEncryption);
    }
    static std::string MakeChart(const std::string& name) {
        return "tap ProfileCanvas/Page/NewChartButton\n"
               "type ProfileCanvas/Page/CreateChartPanel/Card/NameInput \"" +
               name +
               "\"\n"
               "tap ProfileCanvas/Page/CreateChartPanel/Card/ChooseIconButton\n"
               "frames 2\n"
               "tap ProfileCanvas/Page/ChartIconPanel/Card/GridView/Grid/Cat/Frame\n"
               "tap ProfileCanvas/Page/CreateChartPanel/Card/ConfirmButton\n"
               "wait 0.3\n";
    }
    // The names on the chart list, first to last.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (const auto& chart : Larkspur::Profiles::ListedCharts(nullptr)) names.push_back(chart.profileName);
        return names;
    }
    // The chart directories in the order the file system lists them.
    std::vector<std::string> DirectoryOrder() const {
        std::vector<std::string> ids;
        for (const auto& e : fs::directory_iterator(home.data()))
            if (e.path().filename() != "manage") ids.push_back(e.path().filename().string());
        return ids;
    }
    void StartAgain() {
        Restart();
        Run(kLaterStartToCharts);
    }
};

TEST_F(ChartOrderTest, ChartsStayInMakingOrderAcrossRestartsWhateverTheDirectoriesAndIds) {
    Run(std::string(kFirstStartToCharts) + MakeChart("Mia") + MakeChart("Leo") + MakeChart("Ava"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Mia", "Leo", "Ava"}));
    // Mia's chart goes (deleted on another device); Zoe's, made next, takes the free id "1".
    Run("quit\n");
    fs::remove_all(home.data() / "1");
    StartAgain();
    Run(MakeChart("Zoe") + "expect-file data/1/data.json json /profileName \"Zoe\"\n");
    const std::vector<std::string> made{"Leo", "Ava", "Zoe"};
    EXPECT_EQ(Listed(), made);
    for (int i = 0; i < 2; ++i) {
        StartAgain();
        EXPECT_EQ(Listed(), made) << "listed by the file system as " << ::testing::PrintToString(DirectoryOrder());
    }
    // Ids in order would be Zoe, Leo, Ava: the place kept in the record decides.
    EXPECT_EQ(Files().Load("2", false)->chartOrder, 2);
    EXPECT_EQ(Files().Load("3", false)->chartOrder, 3);
    EXPECT_EQ(Files().Load("1", false)->chartOrder, 4);
}

// A home an older version saved (no place in any record): its first start here keeps the order
// it shows then, writes it into the records, and holds it from then on.
TEST_F(ChartOrderTest, AnOlderHomeKeepsTheOrderOfItsFirstStartHere) {
    Run(std::string(kFirstStartToCharts) + "quit\n");
    for (const char* id : {"1", "2", "3", "4"}) {
        AppData chart;
        chart.profileId = id;
        chart.profileName = std::string("Child ") + id;
        chart.profileIconId = 20;
        chart.addedTasksList = std::make_shared<std::vector<Task>>();
        chart.createdTasksList = std::make_shared<std::vector<Task>>();
        Files().Save(chart, id);
    }
    StartAgain();
    const std::vector<std::string> firstStart = Listed();
    ASSERT_EQ(firstStart.size(), 4u);
    for (std::size_t i = 0; i < firstStart.size(); ++i) {
        const std::string id = firstStart[i].substr(6);
        EXPECT_EQ(Files().Load(id, false)->chartOrder, static_cast<std::int64_t>(i + 1)) << id;
    }
    StartAgain();
    EXPECT_EQ(Listed(), firstStart);
    Run(MakeChart("Newest"));
    EXPECT_EQ(Listed().back(), "Newest");
}

// The place merges like any field of the record: changed on one side, that side's; changed on
// both, the later save's.
TEST(ChartOrderMerge, ThePlaceMergesLikeAnyField) {
    AppData base;
    base.profileId = "1";
    AppData ours = base, theirs = base;
    ours.chartOrder = 3;
    EXPECT_EQ(Larkspur::Sync::MergeRecords(base, ours, theirs).chartOrder, 3);
    EXPECT_EQ(Larkspur::Sync::MergeRecords(base, theirs, ours).chartOrder, 3);
    theirs.chartOrder = 5;
    theirs.lastUpdated = ours.lastUpdated + 1;
    EXPECT_EQ(Larkspur::Sync::MergeRecords(base, ours, theirs).chartOrder, 5);
}

}  // namespace
