#include "app/scenes/MainScene.h"

#include "app/chart/ChartSceneManager.h"
#include "app/chart/PopulateStarChartGrid.h"
#include "app/presentation/IconManager.h"
#include "app/scenes/ChartListSection.h"
#include "app/scenes/ChartViewSection.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/EditChartsSection.h"
#include "app/scenes/LoginSection.h"
#include "app/scenes/NavBarSection.h"
#include "app/scenes/PastWeeksSection.h"
#include "app/scenes/SetUpGuideSection.h"
#include "app/scenes/TaskScene.h"
#include "app/scenes/TasksPanelSection.h"
#include "app/scenes/UiKit.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskToProfile.h"
#include "engine/core/Scene.h"

namespace Larkspur::Scenes {

using namespace UiKit;

void MainScene::Build(Engine::Scene& scene) {
    Engine::Object& managers = BuildManagers(scene);

    // The chart list screen.
    Engine::Object& profiles = MakeCanvas(scene, "ProfileCanvas");
    profiles.tag = "ProfileCanvas";
    Engine::Object& page = MakePanel(profiles, "Page", Theme::background);
    auto& title = MakeHeading(page, "Title", Tr("My Star Charts"), Theme::titleSize);
    TopStrip(title.object(), 110, 20);
    // Clear of the navigation tab on the left and the information button on the right, so a
    // longer title (a translation) shrinks on its line instead of running under the button.
    title.object().rect.sizeDelta.x = -2 * 80;
    title.wrapping = false;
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
    BuildEditCharts(page, newWeek, list.iconPanel->GetComponent<Icons::IconManager>());

    // The chart's tasks panel, opened from the chart view.
    TasksPanelParts tasks = BuildTasksPanel(scene, taskList);
    tasks.taskToProfile->popChartGrid = *view.grid;
    Engine::Object& tasksButton = BuildTasksButton(chart, tasks);
    PlaceAt(tasksButton, {0, 0}, {20, 48}, {96, 64});
    // Under the chart's pop-ups, like the rest of the chart.
    if (Engine::Object* first = chart.FindChild("RenamePanel")) tasksButton.SetSiblingIndex(first->siblingIndex());
    BuildPastWeeks(chart, *view.chartSceneManager);

    BuildNavBar(scene, true);
    BuildLogin(scene, profiles);
    BuildSetUpGuide(scene);

    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
