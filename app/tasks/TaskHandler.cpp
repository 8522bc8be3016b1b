#include "app/tasks/TaskHandler.h"

#include <exception>
#include <stdexcept>

#include "app/chart/TaskRow.h"
#include "app/scenes/App.h"
#include "app/tasks/TaskListPopulate.h"
#include "app/tasks/TaskToProfile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using Engine::Log;

Engine::Event<> TaskHandler::checkAddedStateEvent;

void TaskHandler::OnStart() {
    isTaskRow = IsInTaskRow();
    SetTaskVisualElements();

    const Engine::Scene* scene = runtime().activeScene();
    if (scene && scene->buildIndex() == Scenes::kMainScene) {
        try {
            taskToProfile = GetTaskToProfile();
        } catch (const std::exception& e) {
            Log::Error(std::string("Failed to find taskToProfile. Exception: ") + e.what());
        }
        if (isTaskRow && showDeleteButton)
            if (auto* del = delTaskBtn.get()) del->onClick.Subscribe([this] { PassTaskId(1); }, this);
    }
    if (isTaskRow) return;

    try {
        taskListPopulate = GetTaskListPopulate();
        auto* drawer = taskListPopulate.get();
        if (!drawer) throw std::runtime_error("no task drawer");
        isCreateMode = drawer->IsCreateMode;
    } catch (const std::exception& e) {
        Log::Error(std::string("Could not find TaskListPopulate script. Exception: ") + e.what());
        isCreateMode = false;
    }

    if (isCreateMode) {
        // A default task's delete control keeps the template's state and its delete button has
        // no action: default tasks cannot be deleted.
        if (!isDefaultTask) EnableTaskDeleteButton();
        if (auto* add = taskToProfileBtn.get()) add->object().SetActive(false);
        return;
    }

    if (auto* reveal = delTaskTogBtn.get()) reveal->object().SetActive(false);
    if (!checkHandle_) checkHandle_ = checkAddedStateEvent.Subscribe([this] { CheckProfileAddedState(); }, this);
    SetupTaskToProfileButton();
}

void TaskHandler::OnDestroy() {
    // A button that outlives this task (a row's delete button elsewhere) must not call it.
    for (auto* b : {delTaskBtn.get(), taskToProfileBtn.get()})
        if (b) b->onClick.UnsubscribeOwner(this);
    if (checkHandle_) checkAddedStateEvent.Unsubscribe(*checkHandle_);
    checkHandle_.reset();
}

bool TaskHandler::IsInTaskRow() const {
    const Engine::Object* parent = object().parent();
    return parent && parent->GetComponentInParent<TaskRow>() != nullptr;
}

void TaskHandler::DeleteTask() {
    Log::Info("Attemtping to delete task: " + Engine::Printable(taskId));
    if (auto* drawer = taskListPopulate.get()) drawer->RemoveTask(taskId);
}

void TaskHandler::EnableTaskDeleteButton() {
    if (auto* reveal = delTaskTogBtn.get()) reveal->object().SetActive(true);
    if (auto* del = delTaskBtn.get()) del->onClick.Subscribe([this] { DeleteTask(); }, this);
}

void TaskHandler::SetupTaskToProfileButton() {
    if (auto* add = taskToProfileBtn.get()) {
        add->object().SetActive(true);
        add->onClick.Subscribe([this] { PassTaskId(0); }, this);
    }
    CheckProfileAddedState();
}

TaskToProfile* TaskHandler::GetTaskToProfile() {
    Engine::Object* canvas = runtime().FindWithTag("ProfileSettingsCanvas");
    if (!canvas) {
        Log::Error("Failed to find profileSettingsCanvas.");
        return nullptr;
    }
    auto* found = canvas->GetComponent<TaskToProfile>();
    if (!found) Log::Error("Failed to find taskToProfile.");
    return found;
}

TaskListPopulate* TaskHandler::GetTaskListPopulate() {
    Engine::Object* drawer = runtime().FindWithTag("TaskListPopulate");
    if (!drawer) {
        Log::Error("Failed to find taskListPopulateGO.");
        return nullptr;
    }
    auto* found = drawer->GetComponent<TaskListPopulate>();
    if (!found) Log::Error("Failed to find taskListPopulate.");
    return found;
}

void TaskHandler::PassTaskId(int i) {
    auto* target = taskToProfile.get();
    if (i != 0 && i != 1) return;
    if (!target) {
        Log::Error("Failed to find taskToProfile.");
        return;
    }
    if (i == 0) {
        target->ToggleTaskToProfile(taskId);
        CheckProfileAddedState();
    } else {
        target->RemoveTaskFromProfile(taskId);
    }
}

void TaskHandler::CheckProfileAddedState() {
    auto* target = taskToProfile.get();
    isTaskAddedToProfile = target && target->CheckTaskButtonStateIndicator(taskId);
    try {
        auto* add = taskToProfileBtn.get();
        if (!add) throw std::runtime_error("no add/remove button");
        auto* image = add->GetComponent<Engine::Image>();
        if (!image) throw std::runtime_error("the add/remove button has no image");
        image->sprite = isTaskAddedToProfile ? taskButtonAddedSprite : taskButtonNeutralSprite;
    } catch (const std::exception& e) {
        Log::Warning(std::string("TaskToProfileBtn failed to change sprite: Exception ") + e.what());
    }
}

}  // namespace Larkspur::Tasks
