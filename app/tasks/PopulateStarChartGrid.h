#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/icons/IconManager.h"
#include "app/persistence/IDataPersistence.h"
#include "app/tasks/Task.h"
#include "app/tasks/TaskList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Tasks {

// The grid of the chart view: one row per task of the open chart, seven star cells per row.
// Holds the very task list of the chart's loaded record, so a toggled day flag is in the record
// that the next save writes.
class PopulateStarChartGrid : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    static constexpr double kRebuildDelay = 0.01;

    std::string selectedProfileId;  // the open chart, set by the chart view
    Engine::Ref<TaskList> taskList;
    Engine::Ref<Icons::IconManager> iconManager;
    Engine::Ref<Engine::Object> gridContentGO;  // child 0 is fixed and never removed
    // One row: a TaskRow on its root, the task tile on child 0, seven Star cells below.
    Engine::Template taskRowGO;
    Engine::Ref<Engine::Object> chartCanvasGO;  // rows are built only while it is active
    // Optional, set in the scene: shown while the open chart has no row, hidden once it has.
    Engine::Ref<Engine::Object> emptyChartGO;
    std::shared_ptr<std::vector<Task>> addedTasksList;

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    // The open chart: nothing before one is opened.
    DataPersistence::RecordScope Concerns() const override {
        return DataPersistence::RecordScope::OneProfile(selectedProfileId);
    }

    void LoadChart();
    void SetStarState(const std::string& _taskId, const std::string& _starId);

    // The day flag a star id names ("1" Monday to "7" Sunday), or nullptr for another id.
    static bool* StarFlag(Task& task, const std::string& starId);
    static constexpr const char* kStarIdError = "Star Id out of bounds. Should return a value of 1 to 7";

private:
    // "Star taken back" with its undo, which gives the day's star back on that chart.
    static void OfferGiveBack(const std::string& chart, const std::string& taskId, const std::string& starId);
    void CheckMissingTasks();
    void ClearGrid();
    void PopulateGrid();
};

}  // namespace Larkspur::Tasks
