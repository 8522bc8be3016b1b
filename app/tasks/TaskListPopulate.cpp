/*
 * Shows the task catalogue as buttons and carries changes to it into the manage record. The list
 * is shared through TaskList and changed in place, then saved, and the buttons are destroyed and
 * built anew instead of being patched. A load of the record starts the same rebuild after a short
 * delay. In create mode UpdateTasklist first takes in what the creator has pending, so it must run
 * before the populate step for new tasks to appear.
 */
#include "app/tasks/TaskListPopulate.h"

#include <exception>
#include <stdexcept>

#include "app/audio/SoundManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/tasks/ShowPremiumTasks.h"
#include "app/tasks/TaskCreator.h"
#include "app/tasks/TaskHandler.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using DataPersistence::DataPersistenceManager;
using Engine::Log;

namespace {
// The catalogue, changed in place, written into the manage record; the drawers are rebuilt by
// their callers.
void SaveCatalogue(const std::shared_ptr<std::vector<Task>>& catalogue) {
    auto* manager = DataPersistenceManager::Instance.get();
    if (!manager) return;
    // Addresses the manage record by its id, whichever record is currently held. The record
    // receives the shared pointer, not a copy of the tasks, and the lambda's own copy of the
    // pointer keeps the list alive until the edit has run.
    manager->EditRecord(
        manager->manageProfileId, [catalogue](DataPersistence::AppData& data) { data.createdTasksList = catalogue; },
        false);
}
}  // namespace

void TaskListPopulate::OnEnable() {
    if (!premium_) premium_ = ShowPremiumTasks::OnShowPremiumTasks.SubscribeScoped([this] { ShowPremiumTasksPanel(); });
}

void TaskListPopulate::OnDisable() { premium_.Reset(); }

void TaskListPopulate::LoadData(DataPersistence::AppData&) {
    // The record is not read here, because the drawer reads through taskList, whose own LoadData
    // swaps in the record's list. The delay means a TaskList loaded later in the same pass is
    // still in time.
    Invoke(kRefreshDelay, [this] { RefreshTaskDrawer(); });
}

void TaskListPopulate::SaveData(DataPersistence::AppData&) {}

void TaskListPopulate::RefreshTaskDrawer() {
    UpdateTasklist();
    DestroyAllChildrenOfObject();
    PopulateTaskDrawer();
}

void TaskListPopulate::UpdateTasklist() {
    // In assign mode this does nothing, so a refresh there only rebuilds the buttons.
    if (!IsCreateMode) return;
    auto* creator = taskCreator.get();
    if (!creator) {
        Log::Info("No taskCreator component referenced");
        return;
    }
    try {
        auto* catalogue = taskList.get();
        if (!catalogue || !catalogue->tasksList) throw std::runtime_error("no task catalogue");
        if (!creator->tasks) throw std::runtime_error("the creator has no pending list");
        // The pending tasks are copied and stay in the creator's list; emptying it is the
        // creator's job. The save follows the loop, so several tasks cost one write, and it also
        // runs when nothing was pending.
        for (const Task& task : *creator->tasks) catalogue->tasksList->push_back(task);
        SaveCatalogue(catalogue->tasksList);
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not get Task List or add created tasks. Exception: ") + e.what());
    }
}

// Only adds buttons, so callers run DestroyAllChildrenOfObject first or each task would show
// twice.
void TaskListPopulate::PopulateTaskDrawer() {
    Log::Info("Populating task view");
    auto* catalogue = taskList.get();
    if (!catalogue || !catalogue->tasksList) {
        Log::Warning("No tasks have been created or added to the tasksList");
        return;
    }
    try {
        // A copy: building a button runs its set-up, which must not pull the list away.
        const std::vector<Task> tasks = *catalogue->tasksList;
        // For a catalogue of A, B (premium), C, D (premium) the children grow as A, then A B, then
        // C A B, then C A B D.
        for (const Task& task : tasks) {
            if (displayPremiumTasksOnly && !task.isPremiumTask) continue;
            // Named after its task, so a script or a reader of the tree can tell the buttons apart.
            Engine::Object& button = runtime().Instantiate(taskGO, object(), task.taskName);
            auto* handler = button.GetComponent<TaskHandler>();
            // The throw leaves the loop, so buttons already built stay and the remaining tasks get
            // none.
            if (!handler) throw std::runtime_error("the task template has no TaskHandler");
            // The fields are filled straight after the button is made, because TaskHandler's
            // OnStart draws from them and passes the id on in its clicks.
            handler->taskId = task.taskId;
            handler->taskName = task.taskName;
            handler->taskColourId = task.taskColourId;
            handler->taskIconId = task.taskIconId;
            handler->isDefaultTask = task.isDefaultTask;
            handler->isPremiumTask = task.isPremiumTask;
            if (auto* icons = iconManager.get()) icons->TryGetIconSprite(task.taskIconId, handler->taskSprite);
            // Ungrouped tasks come first, the newest on top; premium ones follow in catalogue order.
            if (!task.isPremiumTask) button.SetAsFirstSibling();
        }
    } catch (const std::exception& e) {
        Log::Error("Could not get Task List or populate task drawer. Excepton: {0}", e.what());
    }
}

void TaskListPopulate::DestroyAllChildrenOfObject() {
    // Counts down so that the lower indexes stay valid even if a destroyed child leaves the list
    // at once.
    for (int i = object().childCount() - 1; i >= 0; --i) runtime().Destroy(*object().child(i));
}

// Removes the first task with this id; an unknown id changes, saves and rebuilds nothing. A
// chart's own copy of the task is not touched here: TaskToProfile can drop it when that chart is
// loaded.
void TaskListPopulate::RemoveTask(const std::string& id) {
    try {
        auto* catalogue = taskList.get();
        if (!catalogue || !catalogue->tasksList) throw std::runtime_error("no task catalogue");
        auto& tasks = *catalogue->tasksList;
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            if (it->taskId != id) continue;
            // Copied because erase destroys the element it belongs to. Erase also invalidates the
            // iterator, so the function returns without another loop step.
            const std::string name = it->taskName;
            tasks.erase(it);
            // Logged before the buttons go, since id can refer to the taskId inside the very
            // handler whose button is about to be destroyed.
            Log::Info("Removed task " + Engine::Printable(name) + " from the tasksList with id " +
                      Engine::Printable(id));
            if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
            SaveCatalogue(catalogue->tasksList);
            DestroyAllChildrenOfObject();
            PopulateTaskDrawer();
            return;
        }
    } catch (const std::exception& e) {
        Log::Error("Could not get Task List or remove task {0}. Excepton: {1}", Engine::Printable(id), e.what());
    }
}

void TaskListPopulate::ClearSavedTaskList() {
    Log::Info("Clearing all saved tasks");
    try {
        auto* catalogue = taskList.get();
        if (!catalogue || !catalogue->tasksList) throw std::runtime_error("no task catalogue");
        // Empties the shared list in place, default and premium tasks included, so everyone
        // holding the pointer sees it empty.
        catalogue->tasksList->clear();
        SaveCatalogue(catalogue->tasksList);
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not get Task List or clear it. Exception: ") + e.what());
    }
    // Stands outside the try block, so the buttons go even when the catalogue is missing.
    DestroyAllChildrenOfObject();
}

void TaskListPopulate::ShowPremiumTasksPanel() {
    // A premium-only drawer ignores the event; only drawers that list the whole catalogue open the
    // panel.
    if (displayPremiumTasksOnly) return;
    try {
        auto* panel = premiumTasksPanelGO.get();
        if (!panel) throw std::runtime_error("no premium tasks panel");
        panel->SetActive(true);
    } catch (const std::exception& e) {
        Log::Error(std::string("Attempted and Failed to display premium tasks panel. Exception: ") + e.what());
    }
}

}  // namespace Larkspur::Tasks
