/*
 * Turns a tap on a star cell into a call on the chart grid, adding the task id that the row has
 * read from its tile.
 */
#include "app/tasks/TaskRow.h"

#include "app/tasks/PopulateStarChartGrid.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

void TaskRow::OnStart() { FindReferences(); }

void TaskRow::FindReferences() {
    // Means that the lookup was tried, not that it succeeded: a tap does not repeat a failed
    // search.
    resolved_ = true;
    if (object().childCount() > 0)
        if (auto* tile = object().child(0)->GetComponent<TaskId>()) {
            taskHandlerScript = tile;
            // Copied once, so the tile must have its id before this runs.
            taskId = tile->taskId;
        }
    if (Engine::Object* grid = runtime().FindWithTag("StarChartGrid"))
        populateGridScript = grid->GetComponent<PopulateStarChartGrid>();
}

void TaskRow::OnStarEvent(const std::string& _starId) {
    // A tap can reach a row in the frame it was built, before its start step.
    if (!resolved_) FindReferences();
    Engine::Log::Info("Star " + Engine::Printable(_starId) + " clicked");
    // The grid needs both ids: the task gives the row, the star the cell within it.
    if (auto* grid = populateGridScript.get()) grid->SetStarState(taskId, _starId);
    else Engine::Log::Error("Star " + Engine::Printable(_starId) + " clicked in a row without a chart grid");
}

}  // namespace Larkspur::Tasks
