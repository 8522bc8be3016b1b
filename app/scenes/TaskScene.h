#pragma once

namespace Engine {
class Object;
class Scene;
}  // namespace Engine

namespace Larkspur::Scenes {

// Scene 3, the parent's task catalogue: the create-mode drawer of every task (custom tasks carry
// a delete control), its premium panel, and the task creator with its name field, icon panel,
// colour swatches and live preview. The back control returns to the chart list.
class TaskScene {
public:
    static void Build(Engine::Scene& scene);
};

// The chart list's control that opens the task catalogue.
Engine::Object& BuildTaskSceneButton(Engine::Object& parent);

}  // namespace Larkspur::Scenes
