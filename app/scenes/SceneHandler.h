#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur::Scenes {

// Loads a scene by its build index after a short delay, with a range check and a fallback to
// scene 1 when the request fails. One per scene.
class SceneHandler : public Engine::Component {
public:
    // Set in the scene: when set, every delay passed to LoadScene is replaced by delayoverride.
    bool overrideDelay = false;
    float delayoverride = 0.1f;

    // Build index of the scene this handler belongs to.
    int SceneIndex = -1;
    // Build index of the scene that was active when the latest delayed load began.
    static int LastSceneIndex;
    static Engine::Ref<SceneHandler> Instance;

    void OnCreate() override;

    void LoadScene(int sceneIndex, float delay);
    void LoadSceneOverride(int sceneIndex);

private:
    Engine::Routine DelayedLoad(int sceneIndex, float delay);
};

}  // namespace Larkspur::Scenes
