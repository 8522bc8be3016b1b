#include "app/shell/SplashHandler.h"

#include <algorithm>

#include "app/shell/SceneHandler.h"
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
    // t runs to fadeDuration, not to 1: the opacity reaches 0 at t = 1 and the main scene
    // follows when t reaches fadeDuration.
    while (t < fadeDuration) {
        t += runtime().time().deltaTime / fadeDuration;
        canvasGroup->alpha = start * (1 - std::clamp(t, 0.0f, 1.0f));
        co_await Engine::NextFrame{};
    }
    Scenes::SceneHandler::Instance->LoadScene(2, 0);
}

}  // namespace Larkspur
