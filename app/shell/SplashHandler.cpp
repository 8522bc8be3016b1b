#include "app/shell/SplashHandler.h"

#include <algorithm>

#include "app/scenes/SceneHandler.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"

namespace Larkspur {

void SplashHandler::OnCreate() { canvasGroup = GetComponent<Engine::CanvasGroup>(); }

void SplashHandler::OnContinue() {
    if (continuePanelGO) continuePanelGO->SetActive(false);
    StartRoutine(Fade());
}

Engine::Routine SplashHandler::Fade() {
    const float start = canvasGroup->alpha;
    float t = 0;
    // t is the fraction of the fade done: the splash is fully transparent when it reaches 1,
    // and only then does the main scene follow.
    while (t < 1) {
        t += runtime().time().deltaTime / fadeDuration;
        canvasGroup->alpha = start * (1 - std::clamp(t, 0.0f, 1.0f));
        co_await Engine::NextFrame{};
    }
    Scenes::SceneHandler::Instance->LoadScene(2, 0);
}

}  // namespace Larkspur
