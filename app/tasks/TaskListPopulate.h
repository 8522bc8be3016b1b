#pragma once
#include <string>

#include "app/icons/IconManager.h"
#include "app/persistence/IDataPersistence.h"
#include "app/tasks/TaskList.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Tasks {

class TaskCreator;

// The task drawer: a list of task buttons, one per catalogue task, rebuilt after every load of
// the manage profile. In create mode the task creator adds to it and custom tasks can be deleted
// from the catalogue; in assign mode each button puts its task on the open chart. A premium-only
// drawer lists the premium-flagged tasks alone. Its object is the parent of its buttons.
class TaskListPopulate : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    static constexpr double kRefreshDelay = 0.01;

    // Set in the scene.
    bool IsCreateMode = false;
    bool displayPremiumTasksOnly = false;
    Engine::Template taskGO;  // one task button; its root carries a TaskHandler
    Engine::Ref<Engine::Object> premiumTasksPanelGO;
    Engine::Ref<TaskCreator> taskCreator;
    Engine::Ref<TaskList> taskList;
    Engine::Ref<Icons::IconManager> iconManager;

    void OnEnable() override;
    void OnDisable() override;

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::ManageRecord(); }

    void RefreshTaskDrawer();
    // Takes in the creator's pending tasks (create mode only) and saves.
    void UpdateTasklist();
    void PopulateTaskDrawer();
    void DestroyAllChildrenOfObject();
    void RemoveTask(const std::string& id);
    void ClearSavedTaskList();
    void ShowPremiumTasksPanel();

private:
    Engine::Subscription premium_;
};

}  // namespace Larkspur::Tasks
