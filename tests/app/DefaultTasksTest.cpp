/*
 * Starts a one-scene app over save files on disk and checks when the starter tasks enter the
 * manage profile's catalogue, and what later starts, clashing ids and open charts do to it. Each
 * test may first write a manage record, then starts the runtime, lets simulated time pass and
 * reads the file back. Files have to be written before the start, because the scene's components
 * take their data from them as they come up. The task list and the default-task component are
 * expected to hold one shared list with the manager's record, so several checks compare pointers,
 * not contents.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PersistenceTestSupport.h"
#include "app/persistence/GenerateManageProfile.h"
#include "app/persistence/PackedDate.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "app/tasks/TaskList.h"

namespace {

using namespace PersistenceTest;
using Engine::LogLevel;
using Engine::Scene;
using Larkspur::DataPersistence::GenerateManageProfile;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Tasks::GenerateDefaultTasks;
using Larkspur::Tasks::TaskList;

// Position counts as well as content: the first-start test compares row i with saved task i, so
// moving a row here asserts a different order.
struct Expected {
    const char* id;
    const char* name;
    const char* colour;
    int icon;
    bool premium;
};
// The catalogue a family starts with.
const Expected kDefaults[] = {
    {"e016dbcc-7a9e-4b54-a6ba-11075a273d02", "Go to bed on time", "14A3FAFF", 5, false},
    {"82d5d8fb-1373-41aa-922a-39eb7e88cf9c", "Tidy my room", "14F3AEFF", 4, false},
    {"8eff8bf0-4e13-420e-b1b0-f6a8aec72167", "Eat all of my food", "FF9933FF", 9, true},
    {"e21e76fc-720c-4e40-b35f-0f30a3c622a3", "Finish my homework", "5156CFFF", 18, false},
    {"89ce918d-3d63-496a-aa9d-ba7795dc4146", "Get dressed by myself", "FAA7D9FF", 12, true},
    {"87b57a90-253b-438f-8e12-4c7a5ba1007b", "Brush my teeth", "6884CFFF", 15, true},
    {"c20fbf3f-e0ff-4711-935b-e7468e58dea9", "Make my bed", "FF22AAFF", 2, false},
    {"67a133cb-3ecf-4118-91a1-ffda97adab64", "Put my toys away", "FF3131FF", 16, true},
    {"94b4d782-02ba-4fb3-92c2-f64da0f05011", "Say please and thank you", "38BC9BFF", 13, false},
    {"74f222e2-171d-4459-aee1-d8cd4cd5569a", "Wash my hands", "6884CFFF", 17, false},
    {"f5ff8b17-9442-4bdc-a531-7ba4157d35ef", "Practice reading", "C1FF72FF", 3, false},
    {"1d0b12df-b4e1-477c-bee7-160fc860efb6", "Pack my bag", "FF3131FF", 1, false},
    {"78e9e035-beae-469c-8813-694927424c2d", "Play nicely", "FF9933FF", 7, false},
    {"11015671-1767-4356-9e08-e2372e349fa3", "Put devices away when told", "14A3FAFF", 8, true},
    {"0bee2a0f-1f4b-45be-9673-ca5f0b4b488d", "Clothes in washing basket", "FF22AAFF", 11, true},
    {"73054c0b-49cc-4a75-be9b-1c1a4a323f6f", "Use toilet before bed", "5156CFFF", 14, true},
    {"76ee1a47-43f1-42f4-b68d-a1faa7627216", "Stay in bed at night", "FAA7D9FF", 10, true},
};

// True if at least one of the seven day flags is set; a freshly added default task must have none.
bool HasStars(const Task& t) {
    return t.mondayStar || t.tuesdayStar || t.wednesdayStar || t.thursdayStar || t.fridayStar || t.saturdayStar ||
           t.sundayStar;
}

// The start scene: the manager, the manage profile's generator, the catalogue and the default
// tasks, in that order.
class DefaultTasksTest : public ::testing::Test, public SceneFixture {
protected:
    // Both pointers are set by the scene builder, so they are null until the scene is first built
    // and change each time it is loaded again. Read them after a reload, not before.
    TaskList* taskList = nullptr;
    GenerateDefaultTasks* defaults = nullptr;

    void SetUp() override {
        // The builder is only registered here and runs when the scene loads, which leaves a test
        // room to write files between SetUp and Start.
        runtime->sceneManager().AddScene("Start", [this](Scene& s) {
            s.CreateObject("Managers").AddComponent<DataPersistenceManager>();
            s.CreateObject("Manage").AddComponent<GenerateManageProfile>();
            auto& tasks = s.CreateObject("Tasks");
            taskList = &tasks.AddComponent<TaskList>();
            defaults = &tasks.AddComponent<GenerateDefaultTasks>();
        });
    }
    // Reads the file, not the list in memory, so it shows only what has been saved. A missing
    // record and a record without a list both give an empty vector.
    std::vector<Task> SavedCatalogue() {
        auto manage = Files().Load("manage", false);
        return manage && manage->createdTasksList ? *manage->createdTasksList : std::vector<Task>{};
    }
    std::vector<std::string> SavedNames() {
        std::vector<std::string> out;
        for (const Task& t : SavedCatalogue()) out.push_back(t.taskName);
        return out;
    }
    // A manage record on disk holding these tasks, with the flag as given.
    void WriteManage(std::vector<Task> tasks, bool flag) {
        // A false flag together with existing tasks stands for a catalogue whose defaults are
        // still to be added; a true flag keeps them from being added at all.
        AppData manage;
        manage.profileId = manage.profileName = "manage";
        manage.lastUpdated = PackedDate::Now();
        manage.createdTasksList = std::make_shared<std::vector<Task>>(std::move(tasks));
        manage.areDefaultTasksAdded = flag;
        Files().Save(manage, "manage");
    }
};

TEST_F(DefaultTasksTest, FirstStartPutsTheDefaultTasksInTableOrderAndSavesThemATenthLater) {
    runtime->Start();
    runtime->Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Creating default tasks and adding to the task list"));
    EXPECT_TRUE(SavedCatalogue().empty()) << "the manage record's own first save comes first";
    // The two waits bracket the delayed save: after 0.05 s the flag is still unset on disk, and a
    // further 0.1 s brings the total to about 0.15 s, past the tenth of a second.
    runtime->RunFor(0.05);
    EXPECT_FALSE(Files().Load("manage", false)->areDefaultTasksAdded);
    runtime->RunFor(0.1);

    auto manage = Files().Load("manage", false);
    ASSERT_TRUE(manage);
    EXPECT_TRUE(manage->areDefaultTasksAdded);
    const auto saved = SavedCatalogue();
    // Has to stop the test on a mismatch, since the loop uses the saved list's index to read
    // kDefaults and a longer list would run past the table.
    ASSERT_EQ(saved.size(), std::size(kDefaults));
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(kDefaults[i].name);
        EXPECT_EQ(saved[i].taskId, kDefaults[i].id);
        EXPECT_EQ(saved[i].taskName, kDefaults[i].name);
        EXPECT_EQ(saved[i].taskColourId, kDefaults[i].colour);
        EXPECT_EQ(saved[i].taskIconId, kDefaults[i].icon);
        EXPECT_EQ(saved[i].isPremiumTask, kDefaults[i].premium);
        EXPECT_TRUE(saved[i].isDefaultTask);
        EXPECT_FALSE(HasStars(saved[i]));
    }
}

// Later starts add nothing; a default task the parent deleted does not come back.
TEST_F(DefaultTasksTest, LaterStartsAddNothingAndADeletedDefaultStaysDeleted) {
    runtime->Start();
    // Long enough for the delayed save, so the flag is on disk before the scene loads again.
    runtime->RunFor(0.2);
    runtime->LoadScene(0);
    ASSERT_EQ(taskList->GetTasksList()->size(), 17u);
    EXPECT_EQ(taskList->GetTasksList(), defaults->tasksList) << "both share the record's list";

    auto& list = *taskList->GetTasksList();
    // Edits the shared list in place, so the manager's record loses the task too and SaveApp
    // writes 17 - 1 = 16 tasks.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Task& t) { return t.taskName == "Brush my teeth"; }),
               list.end());
    DataPersistenceManager::Instance->SaveApp();

    // Without this the creation message of the first start would still be in the log and fail the
    // check that it is absent.
    log.Clear();
    runtime->LoadScene(0);
    runtime->RunFor(0.3);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Default tasks already created."));
    EXPECT_FALSE(log.Contains("Creating default tasks and adding to the task list"));
    const auto names = SavedNames();
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Brush my teeth"), 0);
}

TEST_F(DefaultTasksTest, DefaultIdAlreadyInTheCatalogueIsSkippedAndTheRestAreAdded) {
    // Uses the id of the table's "Brush my teeth" row under another name, so the clash is found by
    // id and not by name.
    Task custom = Row("87b57a90-253b-438f-8e12-4c7a5ba1007b", "My own teeth task");
    WriteManage({custom}, false);
    runtime->Start();
    runtime->RunFor(0.2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Cannot assign new taskId for Brush my teeth. Task Id already exists or is invalid"));
    const auto names = SavedNames();
    // One task of the family's own plus the 16 defaults that did not clash: 17 again, although one
    // was skipped. The existing task keeps the front place and the defaults follow in table order.
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "My own teeth task");
    EXPECT_EQ(names[1], "Go to bed on time");
    EXPECT_TRUE(Files().Load("manage", false)->areDefaultTasksAdded);

    log.Clear();
    // The flag is set by now, so a direct second call must only warn and leave the list at 17.
    defaults->CreateDefaultTasks();
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Attempted to create default tasks when default tasks are already created"));
    EXPECT_EQ(defaults->tasksList->size(), 17u);
}

// The catalogue is the manage record's very list: a task another screen adds reaches the file at
// the next save of the manage profile. A chart's load and save leave the catalogue alone.
TEST_F(DefaultTasksTest, CatalogueIsTheManageRecordsListAndChartsNeitherTakeNorGetIt) {
    // The true flag keeps the defaults out, so the one task pushed below is the only one that can
    // turn up later.
    WriteManage({}, true);
    AppData chart;
    chart.profileId = chart.profileName = "1";
    chart.lastUpdated = PackedDate::Now();
    Files().Save(chart, "1");
    runtime->Start();
    runtime->Frame();
    auto& manager = *DataPersistenceManager::Instance;
    EXPECT_EQ(taskList->GetTasksList(), manager.appData->createdTasksList);
    taskList->GetTasksList()->push_back(Row("5a0e2b1c-0d3f-4e8a-9b7c-6d5e4f3a2b10", "Feed the cat"));

    // Saving while chart 1 is selected must put the new task neither in the chart's file nor in
    // the manage file; until the manage profile is saved it lives in memory only.
    manager.ChangeSelectedProfileId("1", true);
    EXPECT_EQ(taskList->GetTasksList()->size(), 1u) << "the catalogue stays while a chart is open";
    log.Clear();
    manager.SaveApp();
    auto savedChart = Files().Load("1", false);
    EXPECT_TRUE(!savedChart->createdTasksList || savedChart->createdTasksList->empty());
    EXPECT_FALSE(savedChart->areDefaultTasksAdded);
    EXPECT_TRUE(SavedCatalogue().empty());

    // Even after NewApp, the next save of the manage profile writes the list the scene still
    // holds, with the task added before the chart was opened.
    manager.ChangeSelectedProfileId("manage", false);
    manager.NewApp();
    manager.SaveApp();
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Feed the cat"}));
}

// A manage file without the catalogue member (an older or hand-made file) still gives both
// components one shared list, which the default tasks then fill.
TEST_F(DefaultTasksTest, ManageFileWithoutACatalogueGetsOneListSharedByBoth) {
    // Written by hand because WriteManage always sets a list. The directory must exist first, as a
    // stream does not create it, and the unnamed stream closes at the end of its statement, so the
    // text is on disk before the start.
    std::filesystem::create_directories(home.data() / "manage");
    std::ofstream(home.data() / "manage" / PersistenceConfig::kSaveFileName)
        << R"({"profileId": "manage", "profileName": "manage"})";
    runtime->Start();
    // Checked first because two null pointers would also pass the comparison below.
    ASSERT_TRUE(taskList->GetTasksList());
    EXPECT_EQ(taskList->GetTasksList(), defaults->tasksList);
    runtime->RunFor(0.2);
    EXPECT_EQ(taskList->GetTasksList()->size(), 17u);
    EXPECT_EQ(SavedNames().size(), 17u);
}

}  // namespace
