/*
 * Paints a task's name, icon and colours from fields its owner has already filled in. Name and
 * icon are set before the background is looked for, so they appear even when a missing background
 * ends the colouring with a warning.
 */
#include "app/tasks/TaskId.h"

#include <exception>
#include <stdexcept>

#include "app/presentation/ReadableText.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

void TaskId::SetTaskVisualElements() {
    if (auto* t = taskNameText.get()) t->text = GenerateDefaultTasks::ShownName(taskId, taskName);
    if (auto* i = icon.get()) i->sprite = taskSprite;
    try {
        auto* background = bgImage.get();
        if (!background) throw std::runtime_error("no background image");
        // An unreadable colour id reads as white.
        background->color = colourConverter.GetColourFromHex(taskColourId);
        // The name stays readable on every task colour.
        if (auto* t = taskNameText.get()) {
            // The first colour is kept before it is overwritten: a second call would otherwise
            // take the adjusted colour, perhaps white, for the dark one.
            if (!textColourKept_) {
                darkText_ = t->color;
                textColourKept_ = true;
            }
            const auto readable = ReadableText::On(background->color, darkText_, Engine::Color::White());
            background->color = readable.background;
            t->color = readable.text;
        }
    } catch (const std::exception& e) {
        Engine::Log::Warning("Failed to set task colour for task " + Engine::Printable(taskId) + ": Exception " +
                             e.what());
    }
}

}  // namespace Larkspur::Tasks
