#include "app/scenes/MainScene.h"

#include "app/chart/ChartSceneManager.h"
#include "app/icons/IconManager.h"
#include "app/login/ParentArea.h"
#include "app/login/ParentLock.h"
#include "app/scenes/App.h"
#include "app/scenes/ChartListSection.h"
#include "app/scenes/ChartViewSection.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/EditChartsSection.h"
#include "app/scenes/LoginSection.h"
#include "app/scenes/NavBarSection.h"
#include "app/scenes/NewWeekPromptSection.h"
#include "app/scenes/PastWeeksSection.h"
#include "app/scenes/SetUpGuideSection.h"
#include "app/scenes/TaskScene.h"
#include "app/scenes/TasksPanelSection.h"
#include "app/scenes/UiKit.h"
#include "app/tasks/PopulateStarChartGrid.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskToProfile.h"
#include "engine/core/Scene.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"

namespace Larkspur::Scenes {

using namespace UiKit;

namespace {
// What a locked app keeps for the parent: each asks for the PIN first. The chart list's tiles,
// a chart's back button, its past weeks and the stars (Star decides) stay the child's.
constexpr const char* kParentsControls[] = {
    "ProfileCanvas/Page/NewChartButton",
    "ProfileCanvas/Page/NewWeekButton",
    "ProfileCanvas/Page/TaskSceneButton",
    "StarChartCanvas/TopBar/RenameButton",
    "StarChartCanvas/TopBar/ColourButton",
    "StarChartCanvas/TopBar/IconButton",
    "StarChartCanvas/TopBar/GoalButton",
    "StarChartCanvas/GoalDisplay/SetGoalButton",
    "StarChartCanvas/TasksButton",
    "StarChartCanvas/ChartActions/PrintButton",
    "StarChartCanvas/PastWeekPanel/TopBar/PrintButton",
};

void GuardParentsControls(Engine::Scene& scene) {
    for (const char* path : kParentsControls) {
        Engine::Object* o = scene.Find(path);
        Engine::Button* button = o ? o->GetComponent<Engine::Button>() : nullptr;
        if (button) Login::ParentLock::GuardButton(*button);
        else Engine::Log::Error(std::string("No parent's control at ") + path);
    }
}
}  // namespace

void MainScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);

    // The chart list screen.
    Engine::Object& profiles = MakeCanvas(scene, "ProfileCanvas");
    profiles.tag = "ProfileCanvas";
    Engine::Object& page = MakePanel(profiles, "Page", Theme::background);
    auto& title = MakeHeading(page, "Title", Tr("My Star Charts"), Theme::titleSize);
    TopStrip(title.object(), 82, 15);
    // Clear of the navigation tab on the left and the information button on the right, so a
    // longer title (a translation) shrinks, on two lines if it must, instead of running under the
    // button.
    title.object().rect.sizeDelta.x = -2 * 80;
    ShrinkToFit(title, Theme::bodySize);
    BuildInfoButton(page,
                    Tr("Here are your children's star charts. Tap a chart to give stars for the tasks done today."));

    // The chart view, above the list, and the list's buttons and creation flow.
    Engine::Object& chart = MakeCanvas(scene, "StarChartCanvas", 1);
    auto* taskList = managers.GetComponent<Tasks::TaskList>();
    ChartViewParts view = BuildChartView(chart, taskList);
    view.chartSceneManager->chartSelectCanvasGO = profiles;
    Engine::Object& newWeek = BuildNewWeekButton(page);
    BuildTaskSceneButton(page);
    ChartListParts list = BuildChartList(page, view.chartSceneManager, &newWeek);
    EditChartsParts editCharts = BuildEditCharts(page, newWeek, list.iconPanel->GetComponent<Icons::IconManager>());
    if (editCharts.editCharts) BuildNewWeekPrompt(page, *editCharts.editCharts);

    // The chart's tasks panel, opened from the chart view.
    TasksPanelParts tasks = BuildTasksPanel(scene, taskList);
    tasks.taskToProfile->popChartGrid = *view.grid;
    Engine::Object& tasksButton = BuildTasksButton(chart, tasks);
    Arrange(tasksButton, [](Engine::Object& o, const Engine::LayoutRoom& room) {
        const ChartViewFrame f = ChartViewFrame::For(room.screen);
        PlaceRect(o, f.tasks, f.screen);
    });
    // Under the chart's pop-ups, like the rest of the chart.
    if (Engine::Object* first = chart.FindChild("RenamePanel")) tasksButton.SetSiblingIndex(first->siblingIndex());
    BuildPastWeeks(chart, *view.chartSceneManager);

    BuildUndoBar(scene);
    BuildNavBar(scene, true);
    BuildLogin(scene, profiles);
    BuildSetUpGuide(scene);

    // The lock: on the list's first line beside the information button (ArrangeChartListPage), on
    // the chart at the end of the past weeks' and print buttons' line.
    Engine::Object& listLock = BuildLockButton(page);
    // Under the list's pop-ups, beside its title.
    listLock.SetSiblingIndex(title.object().siblingIndex() + 1);
    Arrange(page, ArrangeChartListPage);
    Engine::Object& chartLock = BuildLockButton(chart);
    Arrange(chartLock, [](Engine::Object& o, const Engine::LayoutRoom& room) {
        const ChartViewFrame f = ChartViewFrame::For(room.screen);
        PlaceRect(o, f.lock, f.screen);
    });
    if (Engine::Object* first = chart.FindChild("RenamePanel")) chartLock.SetSiblingIndex(first->siblingIndex());
    GuardParentsControls(scene);
    managers.AddComponent<Login::ParentArea>().chartListScene = kMainScene;

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
