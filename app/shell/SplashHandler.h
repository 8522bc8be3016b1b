#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
class CanvasGroup;
}  // namespace Engine

namespace Larkspur {

// The start scene's continue prompt: fades the splash out and goes on to the main scene.
class SplashHandler : public Engine::Component {
public:
    Engine::Ref<Engine::Object> continuePanelGO;
    float fadeDuration = 1;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;  // the splash's own, found when created

    void OnCreate() override;
    void OnContinue();

private:
    Engine::Routine Fade();
};

}  // namespace Larkspur
