#include "app/tasks/TaskToProfile.h"

#include <algorithm>

#include "app/audio/SoundManager.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/info/UndoBar.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/tasks/TaskHandler.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using DataPersistence::DataPersistenceManager;
using Engine::Log;

void TaskToProfile::LoadData(DataPersistence::AppData& data) {
    profileName = data.profileName;
    if (auto* head = tasksHeadText.get()) head->text = Engine::TrF("Add tasks for {0}", profileName);
    // A record without rows gets an empty list of its own, so that a task added now reaches it.
    if (!data.addedTasksList) data.addedTasksList = std::make_shared<std::vector<Task>>();
    addedTasksList = data.addedTasksList;
    // Its scope hands it the selected chart's record alone.
    if (auto* manager = DataPersistenceManager::Instance.get()) chartId_ = manager->GetSelectedprofileID();
    TaskHandler::checkAddedStateEvent.Raise();

    // The clean-up of tasks gone from the catalogue: for the chart the scene names alone.
    if (!DataPersistence::RecordScope::OneProfile(profileSettingsId).Covers(data.profileId, {}, {})) return;
    auto* catalogue = taskList.get();
    // Without a catalogue to compare with nothing is known to be gone; dropping every row would
    // empty the chart's file.
    if (!catalogue || !catalogue->tasksList || catalogue->tasksList->empty()) return;
    bool removed = false;
    const std::vector<Task> snapshot = *addedTasksList;
    for (const Task& entry : snapshot) {
        if (FindInCatalogue(entry.taskId)) continue;
        RemoveFirst(entry.taskId);
        removed = true;
        Log::Info("TTP\nRemoving task from profile addedTasksList: " + Engine::Printable(entry.taskId) +
                  "\nTask not found.");
    }
    // Saved once the load is over: nothing is written in the middle of handing a record out.
    if (removed)
        Invoke(0, [this, id = data.profileId] {
            if (auto* manager = DataPersistenceManager::Instance.get())
                manager->EditRecord(
                    id, [rows = addedTasksList](DataPersistence::AppData& record) { record.addedTasksList = rows; });
        });
}

// The result points into the catalogue's own vector and holds only until that vector changes. Null
// means either no catalogue or an unknown id, so callers for whom the difference matters test the
// catalogue first.
const Task* TaskToProfile::FindInCatalogue(const std::string& _taskId) const {
    auto* catalogue = taskList.get();
    if (!catalogue || !catalogue->tasksList) return nullptr;
    for (const Task& t : *catalogue->tasksList)
        if (t.taskId == _taskId) return &t;
    return nullptr;
}

bool TaskToProfile::RemoveFirst(const std::string& _taskId) { return TakeOut(_taskId).has_value(); }

std::optional<std::pair<std::size_t, Task>> TaskToProfile::TakeOut(const std::string& _taskId) {
    if (!addedTasksList) return std::nullopt;
    auto it = std::find_if(addedTasksList->begin(), addedTasksList->end(),
                           [&](const Task& t) { return t.taskId == _taskId; });
    if (it == addedTasksList->end()) return std::nullopt;
    std::pair<std::size_t, Task> taken{static_cast<std::size_t>(it - addedTasksList->begin()), *it};
    addedTasksList->erase(it);
    return taken;
}

void TaskToProfile::OfferPutBack(std::size_t place, Task row) {
    auto* manager = DataPersistenceManager::Instance.get();
    if (!manager) return;
    Info::Undo::Offer(Engine::Tr("Task removed"), [chart = manager->HeldProfileId(), place, row] {
        auto* m = DataPersistenceManager::Instance.get();
        if (!m) return;
        bool putBack = false;
        Goal::DisplayGoalReward::CountQuietly(chart);
        m->EditRecord(chart, [&](DataPersistence::AppData& record) {
            if (!record.addedTasksList) record.addedTasksList = std::make_shared<std::vector<Task>>();
            auto& rows = *record.addedTasksList;
            // Put on the chart again meanwhile: it keeps the row it has now.
            if (std::any_of(rows.begin(), rows.end(), [&](const Task& t) { return t.taskId == row.taskId; })) return;
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(place, rows.size())), row);
            putBack = true;
        });
        if (putBack)
            Log::Info("Task " + Engine::Printable(row.taskId) + " put back on profile " + Engine::Printable(chart));
        TaskHandler::checkAddedStateEvent.Raise();
    });
}

void TaskToProfile::SaveAndReload() {
    auto* manager = DataPersistenceManager::Instance.get();
    if (!manager) return;
    // The record of the chart whose row list this holds and has changed (not whatever record is
    // held now: the manage record may have been loaded since); its readers load it again.
    manager->EditRecord(chartId_.empty() ? manager->HeldProfileId() : chartId_,
                        [rows = addedTasksList](DataPersistence::AppData& record) { record.addedTasksList = rows; });
}

void TaskToProfile::ToggleTaskToProfile(const std::string& _taskId) {
    auto* catalogue = taskList.get();
    if (!catalogue || !catalogue->tasksList || catalogue->tasksList->empty()) {
        Log::Info("No tasks have been created or added to the tasksList");
        return;
    }
    const Task* task = FindInCatalogue(_taskId);
    if (!task) return;
    if (!addedTasksList) addedTasksList = std::make_shared<std::vector<Task>>();

    auto* sound = Audio::SoundManager::Instance.get();
    std::optional<std::pair<std::size_t, Task>> taken = TakeOut(_taskId);
    if (taken) {
        Log::Info("Removing task from profile addedTasksList: " + Engine::Printable(_taskId));
        if (sound) sound->PlayBackClip();
    } else {
        // The chart's entry is a copy; the reload after the save replaces it with the stored one.
        Task entry = *task;
        addedTasksList->push_back(entry);
        Log::Info("Adding task to profile addedTasksList: " + Engine::Printable(_taskId));
        if (sound) sound->PlayConfirmClip();
    }
    SaveAndReload();
    if (taken) OfferPutBack(taken->first, std::move(taken->second));

    // Both task panels close: an add from "More tasks" must not leave that panel over the chart.
    for (const auto& ref : {tasksPanelGO, premiumTasksPanelGO}) {
        auto* panel = ref.get();
        if (!panel || !panel->activeSelf()) continue;
        if (auto* anim = panel->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
        else panel->SetActive(false);
    }
}

void TaskToProfile::RemoveTaskFromProfile(const std::string& _taskId) {
    auto* catalogue = taskList.get();
    if (!catalogue || !catalogue->tasksList || catalogue->tasksList->empty()) {
        Log::Warning("No tasks have been created or added to the tasksList");
        return;
    }
    if (!FindInCatalogue(_taskId)) return;
    std::optional<std::pair<std::size_t, Task>> taken = TakeOut(_taskId);
    if (!taken) {
        Log::Warning("Task not found with id: " + Engine::Printable(_taskId));
        return;
    }
    Log::Info("Removing task from profile addedTasksList: " + Engine::Printable(_taskId));
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
    SaveAndReload();
    OfferPutBack(taken->first, std::move(taken->second));
}

// Looks at the rows alone and not at the catalogue; before any list exists, every task counts as
// not added.
bool TaskToProfile::CheckTaskButtonStateIndicator(const std::string& _taskId) const {
    if (!addedTasksList) return false;
    return std::any_of(addedTasksList->begin(), addedTasksList->end(),
                       [&](const Task& t) { return t.taskId == _taskId; });
}

}  // namespace Larkspur::Tasks
