/*
 * Loads scenes by build index from a routine that first waits, then checks the index, and
 * remembers which scene was active when the wait began.
 */
#include "app/scenes/SceneHandler.h"

#include <exception>

#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"

namespace Larkspur::Scenes {

using Engine::Log;

int SceneHandler::LastSceneIndex = 0;
Engine::Ref<SceneHandler> SceneHandler::Instance;

void SceneHandler::OnCreate() {
    // A handler that is not kept as the instance stops here, its SceneIndex still -1.
    if (!Engine::KeepFirstInstance(Instance, *this, false)) return;
    SceneIndex = runtime().activeScene() ? runtime().activeScene()->buildIndex() : -1;
}

void SceneHandler::LoadScene(int sceneIndex, float delay) {
    if (overrideDelay) delay = delayoverride;
    StartRoutine(DelayedLoad(sceneIndex, delay));
}

// Uses delayoverride whether or not overrideDelay is set.
void SceneHandler::LoadSceneOverride(int sceneIndex) { LoadScene(sceneIndex, delayoverride); }

Engine::Routine SceneHandler::DelayedLoad(int sceneIndex, float delay) {
    auto& rt = runtime();
    // Read before the wait and the load, while the scene being left is still active; a request
    // refused below has updated it too.
    LastSceneIndex = rt.activeScene() ? rt.activeScene()->buildIndex() : -1;
    // A delay of 0 still waits for the next frame.
    co_await Engine::Seconds{delay};
    const int count = rt.sceneManager().sceneCountInBuildSettings();
    // With 4 scenes, index 3 loads and 4 only logs a warning.
    if (sceneIndex >= 0 && sceneIndex < count) {
        try {
            rt.LoadScene(sceneIndex);
            Log::Info("Loading Scene {0}", sceneIndex);
        } catch (const std::exception& ex) {
            Log::Error(ex.what());
            rt.LoadScene(1);
        }
    } else {
        Log::Warning("Scene index {0} out of range. Scene index must be between 0 and {1}", sceneIndex, count - 1);
    }
}

}  // namespace Larkspur::Scenes
