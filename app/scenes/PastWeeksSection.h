#pragma once
#include "engine/core/Object.h"

namespace Larkspur {
class ChartSceneManager;
class ChartPrintPanel;
class PastWeeksList;
class PastWeekView;
}  // namespace Larkspur

namespace Larkspur::Scenes {

struct PastWeeksParts {
    Engine::Object* pastWeeksButton = nullptr;
    Engine::Object* printButton = nullptr;
    PastWeeksList* list = nullptr;
    PastWeekView* week = nullptr;
    ChartPrintPanel* print = nullptr;
    Engine::Object* listPanel = nullptr;
    Engine::Object* weekPanel = nullptr;
    Engine::Object* printPanel = nullptr;
};

// The chart view's "Past weeks" and "Print" buttons, in a strip between the grid and the goal,
// and what they open: the list of past weeks, a past week's grid, and the print choices. Built
// after the rest of the chart view, so its screens cover it.
PastWeeksParts BuildPastWeeks(Engine::Object& chartCanvas, ChartSceneManager& chart);

// One row of the past-weeks list.
void PastWeekListRowTemplate(Engine::Object& root);

}  // namespace Larkspur::Scenes
