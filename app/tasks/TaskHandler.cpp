/*
 * Decides at start which of three roles a task button plays and wires only the clicks of that
 * role. A tile below a TaskRow can take its task off the chart, a button in a create-mode drawer
 * can delete its task from the catalogue, and any other toggles its task on the chart. Chart
 * changes go through TaskToProfile and catalogue changes through TaskListPopulate. The inherited
 * task fields must be filled before OnStart, which draws from them.
 */
#include "app/tasks/TaskHandler.h"

#include <exception>
#include <stdexcept>

#include "app/scenes/App.h"
#include "app/tasks/TaskListPopulate.h"
#include "app/tasks/TaskRow.h"
#include "app/tasks/TaskToProfile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/store/Log.h"
#include "engine/ui/Image.h"

namespace Larkspur::Tasks {

using Engine::Log;

// Static, so one raise reaches the buttons of every drawer. TaskToProfile also raises it after an
// undone removal.
Engine::Event<> TaskHandler::checkAddedStateEvent;

void TaskHandler::OnStart() {
    isTaskRow = IsInTaskRow();
    // This override replaces the base class's start, so the drawing has to be asked for here.
    SetTaskVisualElements();

    const Engine::Scene* scene = runtime().activeScene();
    // In other scenes taskToProfile is not looked up, and a row's delete button gets no action.
    if (scene && scene->buildIndex() == Scenes::kMainScene) {
        try {
            taskToProfile = GetTaskToProfile();
        } catch (const std::exception& e) {
            Log::Error(std::string("Failed to find taskToProfile. Exception: ") + e.what());
        }
        if (isTaskRow && showDeleteButton)
            if (auto* del = delTaskBtn.get()) deleteClick_ = del->onClick.SubscribeScoped([this] { PassTaskId(1); });
    }
    // Everything below concerns drawer buttons; a chart row's tile needs no drawer.
    if (isTaskRow) return;

    try {
        taskListPopulate = GetTaskListPopulate();
        auto* drawer = taskListPopulate.get();
        // The lookup returns null instead of throwing, so the throw brings a missing drawer to the
        // same handler as other failures. The button then acts as in assign mode.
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
    if (!checkAdded_) checkAdded_ = checkAddedStateEvent.SubscribeScoped([this] { CheckProfileAddedState(); });
    SetupTaskToProfileButton();
}

void TaskHandler::OnDestroy() {
    deleteClick_.Reset();
    addClick_.Reset();
    checkAdded_.Reset();
}

// The search starts at the parent because the tile is a child of the row's object. An object
// without a parent is in no row.
bool TaskHandler::IsInTaskRow() const {
    const Engine::Object* parent = object().parent();
    return parent && parent->GetComponentInParent<TaskRow>() != nullptr;
}

void TaskHandler::DeleteTask() {
    Log::Info("Attemtping to delete task: " + Engine::Printable(taskId));
    // When the id is found, the drawer destroys all its buttons, this one included, so nothing
    // here may use the handler after the call.
    if (auto* drawer = taskListPopulate.get()) drawer->RemoveTask(taskId);
}

void TaskHandler::EnableTaskDeleteButton() {
    if (auto* reveal = delTaskTogBtn.get()) reveal->object().SetActive(true);
    // Shares deleteClick_ with the chart row's action. The two never meet, since OnStart returns
    // for a row before it gets here.
    if (auto* del = delTaskBtn.get()) deleteClick_ = del->onClick.SubscribeScoped([this] { DeleteTask(); });
}

void TaskHandler::SetupTaskToProfileButton() {
    if (auto* add = taskToProfileBtn.get()) {
        add->object().SetActive(true);
        addClick_ = add->onClick.SubscribeScoped([this] { PassTaskId(0); });
    }
    CheckProfileAddedState();
}

// A miss is logged and returned as null; a later click then ends in PassTaskId's own error
// message.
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
    // Only the toggle repaints the button, because a row's tile never has its add/remove button
    // wired.
    if (i == 0) {
        target->ToggleTaskToProfile(taskId);
        CheckProfileAddedState();
    } else {
        target->RemoveTaskFromProfile(taskId);
    }
}

void TaskHandler::CheckProfileAddedState() {
    auto* target = taskToProfile.get();
    // Without a TaskToProfile the task counts as not added. The flag is set before the button is
    // looked up, so it is right even when there is no picture to change.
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
