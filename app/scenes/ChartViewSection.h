#pragma once
#include <array>

#include "engine/core/Math.h"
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

// Where the chart view's parts go on a screen of this size (screen units, origin bottom-left).
// Upright: the top bar across the top (the back button beside the navigation tab and the header
// on its first line, the four edit buttons on its second), the grid under it, then the past
// weeks and print buttons, and at the bottom the Tasks button beside the goal. On its side: the
// grid on the right, at the screen's full height, and the rest in a column on its left.
struct ChartViewFrame {
    Engine::Rect screen, topBar, back, header, grid, actions, tasks, goal;
    Engine::Rect lock;                  // the parent's lock, at the end of the actions' line
    std::array<Engine::Rect, 4> edits;  // name, colour, icon, goal
    static ChartViewFrame For(Engine::Vector2 screenSize);
};

// How a grid of this width (its rows' width) lays out a row: a wide one puts the task's tile
// before its seven star cells, a narrow one (a phone upright) over them, so that the cells stay
// a finger's size on the smallest phone.
struct GridGeometry {
    bool stacked = false;
    float tileWidth = 0, tileHeight = 0;
    float cell = 0;       // a star cell's side
    float pitch = 0;      // from one day's column to the next
    float cellsLeft = 0;  // where Monday's cell starts in the row
    float cellsTop = 0;   // how far under the row's top the cells start
    float rowWidth = 0, rowHeight = 0;
    static GridGeometry For(float width);
};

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
