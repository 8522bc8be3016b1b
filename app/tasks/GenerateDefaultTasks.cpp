/*
 * Fills the shared task catalogue with the built-in tasks once and translates their names for
 * display. LoadData takes over the manage record's flag and its very list, OnStart adds the tasks
 * if that flag is still false, and a delayed SaveTasks writes both back through the persistence
 * manager. The load has to come before OnStart: otherwise the flag still has its initial false and
 * the tasks go into a list that the load then replaces.
 */
#include "app/tasks/GenerateDefaultTasks.h"

#include <algorithm>

#include "app/persistence/DataPersistenceManager.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using Engine::Log;

// The ids and English names are stored in records and compared again by ShownName, so changing
// either here leaves tasks already saved unmatched and shown untranslated. The array size must
// follow the number of rows: a size too large would add rows with empty ids and names.
const std::array<GenerateDefaultTasks::DefaultTask, 17> GenerateDefaultTasks::kDefaultTasks = {{
    {"e016dbcc-7a9e-4b54-a6ba-11075a273d02", Engine::N_("Go to bed on time"), "14A3FAFF", 5, false},
    {"82d5d8fb-1373-41aa-922a-39eb7e88cf9c", Engine::N_("Tidy my room"), "14F3AEFF", 4, false},
    {"8eff8bf0-4e13-420e-b1b0-f6a8aec72167", Engine::N_("Eat all of my food"), "FF9933FF", 9, true},
    {"e21e76fc-720c-4e40-b35f-0f30a3c622a3", Engine::N_("Finish my homework"), "5156CFFF", 18, false},
    {"89ce918d-3d63-496a-aa9d-ba7795dc4146", Engine::N_("Get dressed by myself"), "FAA7D9FF", 12, true},
    {"87b57a90-253b-438f-8e12-4c7a5ba1007b", Engine::N_("Brush my teeth"), "6884CFFF", 15, true},
    {"c20fbf3f-e0ff-4711-935b-e7468e58dea9", Engine::N_("Make my bed"), "FF22AAFF", 2, false},
    {"67a133cb-3ecf-4118-91a1-ffda97adab64", Engine::N_("Put my toys away"), "FF3131FF", 16, true},
    {"94b4d782-02ba-4fb3-92c2-f64da0f05011", Engine::N_("Say please and thank you"), "38BC9BFF", 13, false},
    {"74f222e2-171d-4459-aee1-d8cd4cd5569a", Engine::N_("Wash my hands"), "6884CFFF", 17, false},
    {"f5ff8b17-9442-4bdc-a531-7ba4157d35ef", Engine::N_("Practice reading"), "C1FF72FF", 3, false},
    {"1d0b12df-b4e1-477c-bee7-160fc860efb6", Engine::N_("Pack my bag"), "FF3131FF", 1, false},
    {"78e9e035-beae-469c-8813-694927424c2d", Engine::N_("Play nicely"), "FF9933FF", 7, false},
    {"11015671-1767-4356-9e08-e2372e349fa3", Engine::N_("Put devices away when told"), "14A3FAFF", 8, true},
    {"0bee2a0f-1f4b-45be-9673-ca5f0b4b488d", Engine::N_("Clothes in washing basket"), "FF22AAFF", 11, true},
    {"73054c0b-49cc-4a75-be9b-1c1a4a323f6f", Engine::N_("Use toilet before bed"), "5156CFFF", 14, true},
    {"76ee1a47-43f1-42f4-b68d-a1faa7627216", Engine::N_("Stay in bed at night"), "FAA7D9FF", 10, true},
}};

// Id and name must both match, so a default task the user has renamed is shown as typed. "Make my
// bed" under its own id is translated; the same id with "Make bed" comes back unchanged.
std::string GenerateDefaultTasks::ShownName(std::string_view taskId, const std::string& taskName) {
    for (const DefaultTask& row : kDefaultTasks)
        if (row.taskId == taskId && row.taskName == taskName) return Engine::Tr(row.taskName.data());
    return taskName;
}

void GenerateDefaultTasks::OnStart() {
    if (areDefaultTasksCreated) {
        Log::Info("Default tasks already created.");
        return;
    }
    CreateDefaultTasks();
}

void GenerateDefaultTasks::LoadData(DataPersistence::AppData& data) {
    // This flag alone decides whether tasks are added, not what the list holds, so a default task
    // deleted later does not come back.
    areDefaultTasksCreated = data.areDefaultTasksAdded;
    // A record without a catalogue gets an empty one, so every component shares one list with it.
    if (!data.createdTasksList) data.createdTasksList = std::make_shared<std::vector<Task>>();
    // The pointer is shared, not the tasks copied: what is added here later is at once in the
    // loaded record's list.
    tasksList = data.createdTasksList;
}

void GenerateDefaultTasks::SaveData(DataPersistence::AppData& data) {
    data.areDefaultTasksAdded = areDefaultTasksCreated;
    data.createdTasksList = tasksList;
}

void GenerateDefaultTasks::CreateDefaultTasks() {
    if (areDefaultTasksCreated) {
        Log::Warning("Attempted to create default tasks when default tasks are already created");
        return;
    }
    Log::Info("Creating default tasks and adding to the task list");
    for (const DefaultTask& row : kDefaultTasks)
        CreateAndAddDefaultTask(std::string(row.taskId), std::string(row.taskName), std::string(row.taskColourId),
                                row.taskIconId, row.isPremium);
    // Set before the delayed save runs, because SaveTasks writes the flag's value at that moment.
    // It is also set when some ids were skipped as taken.
    areDefaultTasksCreated = true;
    Invoke("SaveTasks", 0.1, [this] { SaveTasks(); });
}

void GenerateDefaultTasks::CreateAndAddDefaultTask(const std::string& taskId, const std::string& taskName,
                                                   const std::string& taskColourId, int taskIconId, bool isPremium) {
    if (!tasksList) tasksList = std::make_shared<std::vector<Task>>();
    // Only ids are compared. An entry that already has the id keeps its own name, colour and icon,
    // while a task with the same name under another id does not stand in the way.
    const bool taken = std::any_of(tasksList->begin(), tasksList->end(),
                                   [&](const Task& t) { return t.taskId == taskId; });
    if (taken) {
        Log::Warning("Cannot assign new taskId for " + Engine::Printable(taskName) +
                     ". Task Id already exists or is invalid");
        return;
    }
    Task task;
    task.taskId = taskId;
    task.taskName = taskName;
    task.taskColourId = taskColourId;
    task.taskIconId = taskIconId;
    task.isDefaultTask = true;
    task.isPremiumTask = isPremium;
    tasksList->push_back(std::move(task));
}

void GenerateDefaultTasks::SaveTasks() {
    auto* manager = DataPersistence::DataPersistenceManager::Instance.get();
    if (!manager) return;
    // Flag and list go in with one edit so that they agree: a saved flag without the tasks would
    // keep them from being added at the next start.
    manager->EditRecord(
        manager->manageProfileId,
        [this](DataPersistence::AppData& data) {
            data.areDefaultTasksAdded = areDefaultTasksCreated;
            data.createdTasksList = tasksList;
        },
        false);
}

}  // namespace Larkspur::Tasks
