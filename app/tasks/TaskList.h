#pragma once
#include <memory>
#include <vector>

#include "app/persistence/IDataPersistence.h"
#include "app/tasks/Task.h"
#include "engine/core/Component.h"

namespace Larkspur::Tasks {

// Gives every task component access to the task catalogue. After a load of the manage profile
// its list is the very list of that record's createdTasksList, so what others add to it or
// remove from it is written at the next save of the manage profile. A chart's load leaves it as
// it is.
class TaskList : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    std::shared_ptr<std::vector<Task>> tasksList = std::make_shared<std::vector<Task>>();

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::ManageRecord(); }

    const std::shared_ptr<std::vector<Task>>& GetTasksList() const { return tasksList; }
};

}  // namespace Larkspur::Tasks
