/*
 * Disables its button at start when the target is the scene already active; a press loads the
 * target directly, after refusing and logging an index below 0 or beyond the last scene.
 */
#include "app/shell/SwitchScenes.h"

#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"

namespace Larkspur {

void SwitchScenes::OnStart() {
    auto* scene = runtime().activeScene();
    if (scene && sceneNum == scene->buildIndex()) {
        if (auto* button = GetComponent<Engine::Button>()) button->interactable = false;
    }
}

void SwitchScenes::Press() {
    if (sceneNum < 0) {
        Engine::Log::Error("no negative scenes");
        return;
    }
    if (sceneNum >= runtime().sceneManager().sceneCountInBuildSettings()) {
        Engine::Log::Error("scene doesn't exist");
        return;
    }
    runtime().LoadScene(sceneNum);
}

}  // namespace Larkspur
