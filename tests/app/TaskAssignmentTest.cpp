#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TaskSceneSupport.h"
#include "app/scenes/TasksPanelSection.h"
#include "app/tasks/ShowPremiumTasks.h"
#include "app/tasks/TaskToProfile.h"
#include "engine/ui/Image.h"

namespace {

using namespace TaskTest;
using Engine::LogLevel;
using Engine::Object;
using Larkspur::Scenes::BuildInfoPanel;
using Larkspur::Scenes::BuildManagers;
using Larkspur::Scenes::BuildTasksPanel;
using Larkspur::Scenes::TasksPanelParts;
using Larkspur::Tasks::TaskToProfile;

constexpr const char* kPlayNicely = "78e9e035-beae-469c-8813-694927424c2d";
constexpr const char* kTidy = "82d5d8fb-1373-41aa-922a-39eb7e88cf9c";

// The main scene's tasks panel over the managers every scene brings, on a first start: the
// catalogue is the seventeen default tasks.
class TaskAssignmentTest : public ::testing::Test, public TaskSceneFixture {
protected:
    TasksPanelParts parts;
    Object* drawer() { return &parts.drawer->object(); }
    Object* premiumDrawer() { return &parts.premiumDrawer->object(); }
    DataPersistenceManager& manager() { return *DataPersistenceManager::Instance; }

    void SetUp() override {
        AddScenes(2, [this](Engine::Scene& s) {
            Object& managers = BuildManagers(s);
            parts = BuildTasksPanel(s, managers.GetComponent<TaskList>());
            BuildInfoPanel(s, managers);
        });
        // The first start creates the manage profile and the default tasks; the scene then
        // loads again as it does after the splash, with the catalogue on disk.
        runtime->Start(2);
        runtime->RunFor(0.3);
        runtime->LoadScene(2);
        runtime->RunFor(0.1);
    }
    // Opens a chart the way the chart view does, then the tasks panel.
    void OpenChart(const std::string& id) {
        manager().ChangeSelectedProfileId(id, true);
        parts.tasksPanel->SetActive(true);
        runtime->RunFor(0.1);
    }
    void TapAdd(const std::string& name) {
        TaskHandler* button = ButtonOf(*drawer(), name);
        ASSERT_NE(button, nullptr) << name;
        button->taskToProfileBtn->Press();
        runtime->Frame();
    }
    std::shared_ptr<Engine::Sprite> ShownSprite(const std::string& name) {
        return ButtonOf(*drawer(), name)->taskToProfileBtn->GetComponent<Engine::Image>()->sprite;
    }
};

TEST_F(TaskAssignmentTest, DrawersListUngroupedTasksNewestFirstThenPremiumOnesAndThePremiumDrawerOnlyThose) {
    EXPECT_EQ(DrawerNames(*drawer()), kDrawerOrder);
    const std::vector<std::string> premium(kDrawerOrder.begin() + 9, kDrawerOrder.end());
    EXPECT_EQ(DrawerNames(*premiumDrawer()), premium);

    // Every later load of the manage profile rebuilds them whole, in the same order.
    manager().LoadApp();
    runtime->RunFor(0.05);
    EXPECT_EQ(DrawerNames(*drawer()), kDrawerOrder);
    EXPECT_EQ(drawer()->childCount(), 17);
}

TEST_F(TaskAssignmentTest, AddingATaskPutsACopyWithoutStarsOnTheChartAndClosesThePanelAndAgainTakesItOff) {
    WriteChart("1", "Mia", {});
    OpenChart("1");
    auto* assign = parts.taskToProfile;
    EXPECT_EQ(assign->tasksHeadText->text, "Add tasks for Mia");
    EXPECT_EQ(ShownSprite("Play nicely"), ButtonOf(*drawer(), "Play nicely")->taskButtonNeutralSprite);

    log.Clear();
    TapAdd("Play nicely");
    auto rows = SavedRows("1");
    ASSERT_EQ(rows.size(), 1u);
    Task expected = Row(kPlayNicely, "Play nicely");
    expected.taskColourId = "FF9933FF";
    expected.taskIconId = 7;
    expected.isDefaultTask = true;
    EXPECT_EQ(rows[0], expected);
    EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("Adding task to profile addedTasksList: ") + kPlayNicely));
    EXPECT_TRUE(Played("ConfirmClick"));
    EXPECT_TRUE(ButtonOf(*drawer(), "Play nicely")->isTaskAddedToProfile);
    EXPECT_EQ(ShownSprite("Play nicely"), ButtonOf(*drawer(), "Play nicely")->taskButtonAddedSprite);
    EXPECT_EQ(assign->addedTasksList, manager().appData->addedTasksList) << "the reloaded record's very list";
    runtime->RunFor(0.5);
    EXPECT_FALSE(parts.tasksPanel->activeSelf()) << "the panel faded out";

    parts.tasksPanel->SetActive(true);
    runtime->Frame();
    log.Clear();
    TapAdd("Play nicely");
    EXPECT_TRUE(SavedRows("1").empty());
    EXPECT_TRUE(Played("BackClick"));
    EXPECT_FALSE(ButtonOf(*drawer(), "Play nicely")->isTaskAddedToProfile);
    EXPECT_EQ(ShownSprite("Play nicely"), ButtonOf(*drawer(), "Play nicely")->taskButtonNeutralSprite);
}

// Stars live on the chart's copy: a task taken off and put back on comes back with none.
TEST_F(TaskAssignmentTest, ATaskPutBackOnAChartComesBackWithoutItsStars) {
    WriteChart("1", "Mia", {});
    OpenChart("1");
    TapAdd("Tidy my room");
    parts.taskToProfile->addedTasksList->front().wednesdayStar = true;
    manager().SaveApp();
    ASSERT_TRUE(SavedRows("1")[0].wednesdayStar);

    parts.taskToProfile->ToggleTaskToProfile(kTidy);
    parts.taskToProfile->ToggleTaskToProfile(kTidy);
    auto rows = SavedRows("1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].wednesdayStar);
}

TEST_F(TaskAssignmentTest, RemovalTakesOnlyTheFirstOfTwinEntriesAndWarnsForATaskNotOnTheChart) {
    Task tidy = Row(kTidy, "Tidy my room");
    Task starred = tidy;
    starred.mondayStar = true;
    WriteChart("1", "Mia", {tidy, starred});
    OpenChart("1");

    log.Clear();
    parts.taskToProfile->RemoveTaskFromProfile(kPlayNicely);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, std::string("Task not found with id: ") + kPlayNicely));
    EXPECT_EQ(SavedRows("1").size(), 2u);

    parts.taskToProfile->RemoveTaskFromProfile(kTidy);
    auto rows = SavedRows("1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].mondayStar) << "the second twin stays";
    EXPECT_TRUE(Played("BackClick"));
    EXPECT_TRUE(parts.tasksPanel->activeSelf()) << "a removal leaves the panel as it is";

    // Ids the catalogue does not hold change nothing, in either operation.
    parts.taskToProfile->ToggleTaskToProfile("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(SavedRows("1").size(), 1u);
}

// Loading another chart makes every assign-mode button look again at the new list.
TEST_F(TaskAssignmentTest, EveryButtonFollowsTheChartLoadedLast) {
    WriteChart("1", "Mia", {Row(kTidy, "Tidy my room")});
    WriteChart("2", "Leo", {});
    OpenChart("1");
    EXPECT_TRUE(ButtonOf(*drawer(), "Tidy my room")->isTaskAddedToProfile);
    EXPECT_FALSE(ButtonOf(*drawer(), "Play nicely")->isTaskAddedToProfile);
    manager().ChangeSelectedProfileId("2", true);
    EXPECT_FALSE(ButtonOf(*drawer(), "Tidy my room")->isTaskAddedToProfile);
    EXPECT_EQ(parts.taskToProfile->tasksHeadText->text, "Add tasks for Leo");
    for (const std::string& name : kDrawerOrder)
        EXPECT_FALSE(parts.taskToProfile->CheckTaskButtonStateIndicator(ButtonOf(*drawer(), name)->taskId));
}

// Tasks gone from the catalogue leave the chart at its load, saved right after it (never in the
// middle of handing the record out), when the chart is the profile the component is set to look
// after; other charts keep them until the grid drops them.
TEST_F(TaskAssignmentTest, LoadDropsTasksGoneFromTheCatalogueOnlyForItsOwnProfile) {
    Task gone = Row("0f0f0f0f-1111-4222-8333-444455556666", "Old task");
    WriteChart("1", "Mia", {gone, Row(kTidy, "Tidy my room")});
    WriteChart("2", "Leo", {gone});
    parts.taskToProfile->profileSettingsId = "1";

    manager().ChangeSelectedProfileId("2", true);
    EXPECT_EQ(SavedRows("2").size(), 1u);

    log.Clear();
    manager().ChangeSelectedProfileId("1", true);
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "TTP\nRemoving task from profile addedTasksList: " + gone.taskId + "\nTask not found."));
    EXPECT_EQ(SavedRows("1").size(), 2u) << "written during the load";
    runtime->Frame();
    auto rows = SavedRows("1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].taskId, kTidy);
}

TEST_F(TaskAssignmentTest, ThePremiumButtonOpensThePremiumPanelOfActiveDrawersOnly) {
    parts.tasksPanel->SetActive(true);
    runtime->Frame();
    EXPECT_FALSE(parts.premiumPanel->activeSelf());
    auto* button = parts.tasksPanel->GetComponentInChildren<Larkspur::ShowPremiumTasks>();
    ASSERT_NE(button, nullptr);
    button->button->Press();
    EXPECT_TRUE(parts.premiumPanel->activeSelf());

    // With the tasks panel closed its drawer no longer listens, and the premium-only one ignores it.
    parts.premiumPanel->SetActive(false);
    parts.tasksPanel->SetActive(false);
    parts.premiumPanel->SetActive(true);
    parts.premiumPanel->SetActive(false);
    Larkspur::ShowPremiumTasks::OnShowPremiumTasks.Raise();
    EXPECT_FALSE(parts.premiumPanel->activeSelf());
}

// An assign-mode drawer offers no delete control; its buttons carry only the add/remove button.
TEST_F(TaskAssignmentTest, AssignModeButtonsShowTheAddButtonAndNoDeleteControl) {
    parts.tasksPanel->SetActive(true);
    runtime->Frame();
    for (const Object* child : drawer()->children()) {
        auto* h = child->GetComponent<TaskHandler>();
        EXPECT_TRUE(h->taskToProfileBtn->object().activeSelf());
        EXPECT_FALSE(h->delTaskTogBtn->object().activeSelf());
        EXPECT_FALSE(h->isCreateMode);
        EXPECT_EQ(h->taskToProfile.get(), parts.taskToProfile);
    }
}

}  // namespace
