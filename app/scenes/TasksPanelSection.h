#pragma once
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Larkspur::Icons {
class IconManager;
}
namespace Larkspur::Tasks {
class TaskList;
class TaskListPopulate;
class TaskToProfile;
}  // namespace Larkspur::Tasks

namespace Larkspur::Scenes {

// One task button of a drawer: the task's colour as its background, its icon and name, the
// add/remove button of an assign-mode drawer (child "AddButton", its image the neutral or the
// added picture) and the delete control of a create-mode drawer ("DeleteToggle", which reveals
// "DeleteButton").
void TaskButtonTemplate(Engine::Object& root);

// A scrolling task drawer in a card: returns the drawer (the parent of its buttons).
Tasks::TaskListPopulate& MakeTaskDrawer(Engine::Object& parent, const std::string& name, bool createMode,
                                        bool premiumOnly, Tasks::TaskList* taskList, Icons::IconManager* icons);

// A hidden holder of every icon of the catalogue, with the icon manager that drawers look their
// pictures up in.
Icons::IconManager& MakeTaskIcons(Engine::Object& parent);

struct TasksPanelParts {
    Engine::Object* canvas = nullptr;  // tagged "ProfileSettingsCanvas", holds TaskToProfile
    Tasks::TaskToProfile* taskToProfile = nullptr;
    Engine::Object* tasksPanel = nullptr;
    Tasks::TaskListPopulate* drawer = nullptr;  // tagged "TaskListPopulate"
    Engine::Object* premiumPanel = nullptr;
    Tasks::TaskListPopulate* premiumDrawer = nullptr;
};

// The chart view's tasks panel on its own canvas above the chart view: the assign-mode drawer of
// the whole catalogue headed "Add tasks for <chart>", the button that opens the premium tasks
// panel, and that panel with its premium-only drawer. Both panels start hidden.
TasksPanelParts BuildTasksPanel(Engine::Scene& scene, Tasks::TaskList* taskList);

// The chart view's control that opens the tasks panel.
Engine::Object& BuildTasksButton(Engine::Object& parent, const TasksPanelParts& parts);

}  // namespace Larkspur::Scenes
