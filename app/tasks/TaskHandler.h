#pragma once
#include <memory>

#include "app/tasks/TaskId.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"

namespace Larkspur::Tasks {

class TaskListPopulate;
class TaskToProfile;

// The behaviour of one task button of a drawer, or of the task tile of a chart row. In a
// create-mode drawer a custom task can be deleted from the catalogue; in an assign-mode drawer
// the add/remove button puts the task on the open chart or takes it off and shows which; in a
// chart row the delete button takes the task off the chart.
class TaskHandler : public TaskId {
public:
    // Raised whenever a profile has been loaded: every assign-mode button looks again whether
    // its task is on the loaded chart.
    static Engine::Event<> checkAddedStateEvent;

    Engine::Ref<TaskListPopulate> taskListPopulate;  // found through the tag "TaskListPopulate"
    Engine::Ref<Engine::Button> delTaskBtn;
    Engine::Ref<Engine::Button> delTaskTogBtn;  // reveals the delete button
    Engine::Ref<TaskToProfile> taskToProfile;   // found through the tag "ProfileSettingsCanvas"
    Engine::Ref<Engine::Button> taskToProfileBtn;
    std::shared_ptr<Engine::Sprite> taskButtonNeutralSprite;
    std::shared_ptr<Engine::Sprite> taskButtonAddedSprite;
    bool showDeleteButton = false;  // set in the template: chart rows get a working delete button
    bool isCreateMode = false;
    bool isTaskAddedToProfile = false;
    bool isTaskRow = false;

    void OnStart() override;
    void OnDestroy() override;

    void DeleteTask();
    void EnableTaskDeleteButton();
    void SetupTaskToProfileButton();
    TaskToProfile* GetTaskToProfile();
    TaskListPopulate* GetTaskListPopulate();

    // 0: toggle the task on the open chart; 1: take it off the chart; anything else: nothing.
    void PassTaskId(int i);
    void CheckProfileAddedState();

private:
    bool IsInTaskRow() const;
    // A button that outlives this task (a row's delete button elsewhere) must not call it: the
    // subscriptions go with the task.
    Engine::Subscription deleteClick_;
    Engine::Subscription addClick_;
    Engine::Subscription checkAdded_;
};

}  // namespace Larkspur::Tasks
