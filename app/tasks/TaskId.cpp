#include "app/tasks/TaskId.h"

#include <exception>

#include "engine/store/Log.h"

namespace Larkspur::Tasks {

void TaskId::SetTaskVisualElements() {
    if (auto* t = taskNameText.get()) t->text = taskName;
    if (auto* i = icon.get()) i->sprite = taskSprite;
    try {
        bgImage->color = colourConverter.GetColourFromHex(taskColourId);
    } catch (const std::exception& e) {
        Engine::Log::Warning("Failed to set task colour for task " + taskId + ": Exception " + e.what());
    }
}

}  // namespace Larkspur::Tasks
