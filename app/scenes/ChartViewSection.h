#pragma once
#include "engine/core/Object.h"

namespace Engine {
class ScrollRect;
}
namespace Larkspur {
class ChartSceneManager;
}
namespace Larkspur::Tasks {
class PopulateStarChartGrid;
class TaskList;
}  // namespace Larkspur::Tasks
namespace Larkspur::Goal {
class DisplayGoalReward;
class GoalSetting;
}  // namespace Larkspur::Goal

namespace Larkspur::Scenes {

struct ChartViewParts {
    Engine::Object* canvas = nullptr;
    ChartSceneManager* chartSceneManager = nullptr;
    Tasks::PopulateStarChartGrid* grid = nullptr;
    Engine::Object* gridContent = nullptr;  // the rows' parent, the content of the grid's scroll view
    Engine::ScrollRect* gridScroll = nullptr;
    Goal::DisplayGoalReward* goalDisplay = nullptr;
    Goal::GoalSetting* goalSetting = nullptr;
    Engine::Object* renamePanel = nullptr;
    Engine::Object* colourPanel = nullptr;
    Engine::Object* iconPanel = nullptr;
    Engine::Object* goalPanel = nullptr;
    Engine::Object* goalReachedModal = nullptr;
};

// Character limits that keep the goal panel's texts on a phone screen: the reward shows in one
// line under the grid and in the goal-reached window; a goal has at most four digits.
inline constexpr int kRewardLimit = 30;
inline constexpr int kGoalLimit = 4;
// The build index of the main scene, which going back loads again.
inline constexpr int kMainSceneIndex = 2;

// The chart view: the back control, the title with the chart's icon, the grid with its day
// headers above its scrolling rows, the goal display, the rename, colour, icon and goal
// pop-ups, the goal-reached window and its burst. canvasRoot is the view's canvas; it is tagged "StarChartCanvas" and
// starts hidden. The children of the canvas are in a fixed order: the chart view finds its title as child 1 of child 1.
ChartViewParts BuildChartView(Engine::Object& canvasRoot, Tasks::TaskList* taskList);

// The templates of a grid row and of the falling star.
void TaskRowTemplate(Engine::Object& root);
void FallingStarTemplate(Engine::Object& root);
// A row of a past week as the live row looks, with nothing to tap; and the grid area that holds
// such rows under the day headers, placed by the caller (returns the rows' parent).
void ReadOnlyTaskRowTemplate(Engine::Object& root);
Engine::Object& BuildReadOnlyGrid(Engine::Object& parent);

}  // namespace Larkspur::Scenes
