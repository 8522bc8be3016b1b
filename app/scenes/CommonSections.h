#pragma once
#include <string>

namespace Engine {
class Object;
class Scene;
}  // namespace Engine

namespace Larkspur::Scenes {

// The managers that every scene brings, on one object tagged "Managers", in the order their
// set-up needs: the persistence manager before the profile dictionary. Objects kept across
// scene loads (the shared audio source, the logging manager) are made too; the copies a later
// scene makes remove themselves.
Engine::Object& BuildManagers(Engine::Scene& scene);

// The scene's information panel (tag "InfoPanel") on its own top canvas, with its managers:
// warnings, tooltips and information texts show here. The close control of the back key's
// question lives in it too and is shown only with that question.
struct InfoPanelParts {
    Engine::Object* canvas = nullptr;
    Engine::Object* panel = nullptr;
    Engine::Object* closeAppButton = nullptr;
};
InfoPanelParts BuildInfoPanel(Engine::Scene& scene, Engine::Object& managers);

// The undo bar (UndoBar) along the bottom of the screen, on a canvas of its own above the
// screen's panels and below the navigation bar and the login: what was just done ("Task
// removed") and its "Undo", while the offer lasts.
Engine::Object& BuildUndoBar(Engine::Scene& scene);

// An info button that shows a tooltip text, at the top right of its parent.
Engine::Object& BuildInfoButton(Engine::Object& parent, const std::string& tooltipText);

}  // namespace Larkspur::Scenes
