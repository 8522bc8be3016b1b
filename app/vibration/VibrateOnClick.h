#pragma once
#include "app/vibration/VibrationStrength.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
}

namespace Larkspur::Vibration {

// Makes its button vibrate at a strength when clicked, through the scene's VibrationHandler.
class VibrateOnClick : public Engine::Component {
public:
    // Found on the own object when created.
    Engine::Ref<Engine::Button> button;
    // Set in the scene.
    VibrationStrength strength = VibrationStrength::Standard;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClick();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur::Vibration
