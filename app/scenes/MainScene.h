#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur::Scenes {

// Scene 2: the chart list and the chart view, the managers, the information panel and the
// back key's question.
class MainScene {
public:
    static void Build(Engine::Scene& scene);
};

}  // namespace Larkspur::Scenes
