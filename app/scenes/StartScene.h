#pragma once

namespace Engine {
class Scene;
}

namespace Larkspur::Scenes {

// Scene 0: the splash with its continue prompt, and the managers that create the manage
// profile and the default tasks on a first start.
class StartScene {
public:
    static constexpr float kSplashFadeDuration = 0.8f;
    static void Build(Engine::Scene& scene);
};

}  // namespace Larkspur::Scenes
