#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur::Scenes {

// Scene 1: shown when a requested scene could not be loaded; a short message and the way back
// to the charts.
class FallbackScene {
public:
    static void Build(Engine::Scene& scene);
};

}  // namespace Larkspur::Scenes
