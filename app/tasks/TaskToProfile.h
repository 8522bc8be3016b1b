#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/persistence/IDataPersistence.h"
#include "app/tasks/Task.h"
#include "app/tasks/TaskList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace Larkspur::Tasks {

class PopulateStarChartGrid;
class TaskListPopulate;

// Puts catalogue tasks on the open chart and takes them off. Holds the very row list of the
// loaded record, so a change is in the record that the next save writes. Sits on the object
// tagged "ProfileSettingsCanvas", where task buttons find it.
class TaskToProfile : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    // Set in the scene. The load's clean-up of tasks gone from the catalogue runs only for this
    // profile's record. The row list is the loaded record's own, so nothing is written back.
    std::string profileSettingsId;
    std::string profileName;
    Engine::Ref<Engine::Object> tasksPanelGO;         // closed with its fade-out after a toggle
    Engine::Ref<Engine::Object> premiumTasksPanelGO;  // the "More tasks" panel, closed with it
    Engine::Ref<TaskListPopulate> taskListPopulate;
    Engine::Ref<PopulateStarChartGrid> popChartGrid;
    Engine::Ref<TaskList> taskList;
    Engine::Ref<Engine::Text> tasksHeadText;
    std::shared_ptr<std::vector<Task>> addedTasksList;

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData&) override {}
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::SelectedChart(); }

    void ToggleTaskToProfile(const std::string& _taskId);
    void RemoveTaskFromProfile(const std::string& _taskId);
    bool CheckTaskButtonStateIndicator(const std::string& _taskId) const;

private:
    const Task* FindInCatalogue(const std::string& _taskId) const;
    bool RemoveFirst(const std::string& _taskId);
    // Takes the task's row off the list: where it stood and the row, its stars with it.
    std::optional<std::pair<std::size_t, Task>> TakeOut(const std::string& _taskId);
    // "Task removed" with its undo, which puts the row back where it stood on the open chart.
    static void OfferPutBack(std::size_t place, Task row);
    void SaveAndReload();
    // The chart whose rows this holds: the one selected when they were loaded.
    std::string chartId_;
};

}  // namespace Larkspur::Tasks
