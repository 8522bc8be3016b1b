#pragma once
#include <string>

#include "app/tasks/TaskId.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur::Tasks {

class PopulateStarChartGrid;

// The root of one chart row: passes the taps of its star cells to the grid.
class TaskRow : public Engine::Component {
public:
    Engine::Ref<PopulateStarChartGrid> populateGridScript;
    Engine::Ref<TaskId> taskHandlerScript;  // the task tile on child 0
    std::string taskId;

    void OnStart() override;

    void OnStarEvent(const std::string& _starId);

private:
    void FindReferences();
    bool resolved_ = false;
};

}  // namespace Larkspur::Tasks
