/*
 * Exercises the task catalogue scene by typing into its form, choosing an icon and colour,
 * confirming, and deleting from the drawer. Results are checked in three places that must agree:
 * the catalogue saved on disk, the drawer's buttons, and the log with the info text shown to the
 * user. The counts build on the seventeen default tasks that the fixture's first start leaves on
 * disk. The form has to be opened before the creator is used, and frames have to run before the
 * drawer is read again.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TaskSceneSupport.h"
#include "app/colour/ColorPickButton.h"
#include "app/icons/IconManager.h"
#include "app/info/InfoManager.h"
#include "app/scenes/TaskScene.h"
#include "app/tasks/TaskCreator.h"
#include "engine/ui/InputField.h"

namespace {

using namespace TaskTest;
using Engine::LogLevel;
using Engine::Object;
using Larkspur::Tasks::TaskCreator;

// The task catalogue scene, entered with the default catalogue on disk.
class TaskCreatorTest : public ::testing::Test, public TaskSceneFixture {
protected:
    // Starts the scene twice: the first run puts the default catalogue on disk, and Enter then
    // loads the scene with that catalogue already there.
    void SetUp() override {
        AddScenes(3, Larkspur::Scenes::TaskScene::Build);
        runtime->Start(3);
        runtime->RunFor(0.3);
        Enter();
    }
    void Enter() {
        runtime->LoadScene(3);
        runtime->RunFor(0.1);
    }
    // Paths are relative to the page, and inactive objects are found too, since tests ask a closed
    // panel for its state. A wrong path throws with its name instead of ending in a null
    // dereference.
    Object& Find(const std::string& path) {
        Object* o = runtime->FindObject("TaskCanvas/Page/" + path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    Object& Drawer() { return Find("TaskMenu/TaskDrawerView/TaskDrawer"); }
    TaskCreator& Creator() { return *Find("TaskCreatorPanel").GetComponent<TaskCreator>(); }
    // Opens the form as its button does, so the creator is set up.
    void OpenForm() {
        Find("TaskMenu/NewTaskButton").GetComponent<Engine::Button>()->Press();
        runtime->RunFrames(2);
    }
    void Name(const std::string& text) {
        Find("TaskCreatorPanel/Card/NameInput").GetComponent<Engine::InputField>()->SetText(text);
    }
    // Calls the icon manager directly, so the icon panel need not be open.
    void PickIcon(int id) { Find("TaskIconPanel").GetComponent<Larkspur::Icons::IconManager>()->SelectedIconId(id); }
    void PickSwatch(int n) {
        Find("TaskCreatorPanel/Card/Swatches/Swatch" + std::to_string(n)).GetComponent<Engine::Button>()->Press();
    }
    void Confirm() {
        Find("TaskCreatorPanel/Card/ConfirmButton").GetComponent<Engine::Button>()->Press();
        runtime->Frame();
    }
    std::string Shown() { return Larkspur::Info::InfoManager::Instance->infoContent->text; }
};

TEST_F(TaskCreatorTest, EachMissingChoiceIsRefusedWithItsMessageAndNothingIsCreated) {
    struct Case {
        const char* name;
        int icon;
        bool clearColour;
        const char* logged;
        const char* shown;
    };
    // An icon of 0 means that none is picked in that round. Each row lacks exactly one choice, so
    // only that choice's message can be the reason for the refusal.
    const Case cases[] = {
        {"", 3, false, "taskNameInput is blank or missing reference.", "You need to enter a task name"},
        {"Feed the cat", 0, false, "Cannot assign iconId due to a bad IconId value", "You need to select a task icon"},
        {"Feed the cat", 3, true, "No colourId value assigned", "You need to assign a colour"},
    };
    OpenForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Name(c.name);
        if (c.icon) PickIcon(c.icon);
        PickSwatch(2);
        // Has to follow PickSwatch, which would otherwise set the colour again.
        if (c.clearColour) Creator().colourId.clear();
        log.Clear();
        Confirm();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(Played("WarningClick"));
        EXPECT_EQ(SavedCatalogue().size(), 17u);
        EXPECT_EQ(Drawer().childCount(), 17);
        EXPECT_TRUE(Find("TaskCreatorPanel").activeSelf()) << "the form stays for a correction";
        // The next round depends on this reset: the first row picks icon 3, and the second expects
        // to be refused for having no icon.
        Creator().ResetPreview();
        Find("TaskCreatorPanel").SetActive(true);
    }
}

// The new task is last in the saved list but first in the drawer, because the drawer shows
// ungrouped tasks newest first.
TEST_F(TaskCreatorTest, ACreatedTaskJoinsTheCatalogueFirstInTheDrawerAndTheFormStartsOver) {
    OpenForm();
    Name("Feed the cat");
    PickIcon(20);
    EXPECT_EQ(Find("TaskCreatorPanel/Card/TaskPreview/Name").GetComponent<Engine::Text>()->text, "Feed the cat");
    EXPECT_EQ(Find("TaskCreatorPanel/Card/TaskPreview/IconHolder/Icon").GetComponent<Engine::Image>()->sprite,
              Creator().SelectedImage);
    ASSERT_TRUE(Creator().SelectedImage);
    log.Clear();
    Confirm();

    auto saved = SavedCatalogue();
    ASSERT_EQ(saved.size(), 18u);
    const Task& task = saved.back();
    EXPECT_EQ(task.taskName, "Feed the cat");
    EXPECT_EQ(task.taskIconId, 20);
    EXPECT_EQ(task.taskColourId, "C0C0C0") << "no colour picked: the default";
    EXPECT_FALSE(task.isDefaultTask);
    EXPECT_FALSE(task.isPremiumTask);
    // Ids are lower-case hex in groups of 8-4-4-4-12; upper-case digits would not match.
    EXPECT_TRUE(
        std::regex_match(task.taskId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << task.taskId;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Created new task Feed the cat with taskId: " + task.taskId));
    EXPECT_TRUE(Played("ConfirmClick"));
    runtime->Frame();
    ASSERT_FALSE(DrawerNames(Drawer()).empty());
    EXPECT_EQ(DrawerNames(Drawer()).front(), "Feed the cat");
    EXPECT_EQ(DrawerNames(Drawer()).size(), 18u);

    EXPECT_FALSE(Find("TaskCreatorPanel").activeSelf());
    EXPECT_TRUE(Find("TaskMenu").activeSelf());
    EXPECT_EQ(Find("TaskCreatorPanel/Card/TaskPreview/Name").GetComponent<Engine::Text>()->text, "Task");
    EXPECT_EQ(Creator().iconId, 0);
    EXPECT_EQ(Creator().colourId, "C0C0C0");
    EXPECT_TRUE(Creator().tasks->empty());

    // The next task needs its own icon.
    OpenForm();
    Name("Water the plants");
    Confirm();
    EXPECT_EQ(Shown(), "You need to select a task icon");
    // Still 18, the 17 defaults and the cat task: icon 20 from the previous task was not carried
    // over.
    EXPECT_EQ(SavedCatalogue().size(), 18u);
}

TEST_F(TaskCreatorTest, SwatchColoursKeepTheirAlphaAndTwinNamesAndBlankNamesAreTasksOfTheirOwn) {
    for (const char* name : {"Feed the cat", "Feed the cat", "   "}) {
        OpenForm();
        Name(name);
        PickIcon(9);
        PickSwatch(1);
        Confirm();
    }
    auto saved = SavedCatalogue();
    ASSERT_EQ(saved.size(), 20u);
    // The defaults fill indexes 0 to 16, so the three new tasks are at 17, 18 and 19 in the order
    // they were confirmed.
    EXPECT_EQ(saved[17].taskColourId, "FF9933FF");
    EXPECT_EQ(saved[18].taskName, "Feed the cat");
    EXPECT_NE(saved[17].taskId, saved[18].taskId);
    // Three spaces count as a name; the refusal above is for an empty string.
    EXPECT_EQ(saved[19].taskName, "   ");
}

// Only custom tasks can be deleted from the catalogue; the drawer is rebuilt at once without it.
TEST_F(TaskCreatorTest, OnlyCustomTasksCarryADeleteControlAndDeletingOneSavesTheCatalogue) {
    OpenForm();
    Name("Feed the cat");
    PickIcon(20);
    Confirm();
    runtime->RunFrames(2);
    TaskHandler* custom = ButtonOf(Drawer(), "Feed the cat");
    TaskHandler* builtIn = ButtonOf(Drawer(), "Tidy my room");
    ASSERT_TRUE(custom && builtIn);
    EXPECT_TRUE(custom->delTaskTogBtn->object().activeSelf());
    EXPECT_FALSE(builtIn->delTaskTogBtn->object().activeSelf());
    EXPECT_FALSE(custom->taskToProfileBtn->object().activeSelf());
    EXPECT_TRUE(custom->isCreateMode);

    // The built-in's delete button has no action, even if reached.
    builtIn->delTaskBtn->Press();
    EXPECT_EQ(SavedCatalogue().size(), 18u);

    log.Clear();
    // Deleting takes two presses, first the toggle and then the delete button itself.
    custom->delTaskTogBtn->Press();
    custom->delTaskBtn->Press();
    // The expected text must equal the logged one letter for letter, spelling included.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Attemtping to delete task: " + custom->taskId));
    EXPECT_TRUE(Played("ConfirmClick"));
    EXPECT_EQ(SavedCatalogue().size(), 17u);
    runtime->Frame();
    EXPECT_EQ(DrawerNames(Drawer()), kDrawerOrder);
}

// An empty saved catalogue differs from a missing one: entering the scene again must not bring the
// defaults back.
TEST_F(TaskCreatorTest, AClearedCatalogueStaysEmptyAcrossStarts) {
    Drawer().GetComponent<TaskListPopulate>()->ClearSavedTaskList();
    runtime->Frame();
    EXPECT_EQ(Drawer().childCount(), 0);
    EXPECT_TRUE(SavedCatalogue().empty());
    Enter();
    runtime->RunFor(0.3);
    EXPECT_EQ(Drawer().childCount(), 0);
    EXPECT_TRUE(SavedCatalogue().empty());
    // This test never clears the log, so the check also covers the loads made in SetUp.
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "No tasks have been created"));
}

// The look of a task: an icon id that matches nothing leaves the icon empty, an unreadable
// colour id gives white.
TEST_F(TaskCreatorTest, ATaskButtonShowsItsNameIconAndColourWithUnknownIdsFallingBack) {
    struct Case {
        const char* colour;
        int icon;
        Engine::Color expected;
        bool hasIcon;
    };
    // Channels are hex bytes divided by 255: 99 is 153, giving 0.6, and 33 is 51, giving 0.2.
    const Case cases[] = {
        {"FF9933FF", 9, {1, 0x99 / 255.0f, 0x33 / 255.0f, 1}, true},
        {"#FFFFFF", 9, {1, 1, 1, 1}, true},
        {"FF9933FF", 999, {1, 0x99 / 255.0f, 0x33 / 255.0f, 1}, false},
    };
    // Must stay a reference to the list the drawer reads; with a copy, the drawer would go on
    // showing the old tasks.
    auto& catalogue = *Find("TaskMenu/TaskDrawerView/TaskDrawer").GetComponent<TaskListPopulate>()->taskList->tasksList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour + std::string(" ") + std::to_string(c.icon));
        catalogue = {Row("5a0e2b1c-0d3f-4e8a-9b7c-6d5e4f3a2b10", "Odd one")};
        catalogue[0].taskColourId = c.colour;
        catalogue[0].taskIconId = c.icon;
        auto& drawer = *Drawer().GetComponent<TaskListPopulate>();
        // Old buttons go first, because ButtonOf returns the first match and the previous round's
        // button has the same name.
        drawer.DestroyAllChildrenOfObject();
        drawer.PopulateTaskDrawer();
        runtime->RunFrames(2);
        TaskHandler* button = ButtonOf(Drawer(), "Odd one");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->taskNameText->text, "Odd one");
        EXPECT_EQ(button->icon->sprite != nullptr, c.hasIcon);
        const Engine::Color shown = button->bgImage->color;
        // The tolerance is below one colour step (1/255, about 0.0039), so a channel off by one
        // fails.
        EXPECT_NEAR(shown.r, c.expected.r, 1e-3);
        EXPECT_NEAR(shown.g, c.expected.g, 1e-3);
        EXPECT_NEAR(shown.b, c.expected.b, 1e-3);
    }
}

}  // namespace
