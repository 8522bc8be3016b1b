#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
class Slider;
}  // namespace Engine

namespace Larkspur::Utility {

// A button that can be pressed only once a delay has run since it was shown, a slider filling
// up meanwhile. Hiding it part-way stops the delay; showing it again starts the full delay over.
class DelayedInteractButton : public Engine::Component {
public:
    // Set in the scene; when not, the button on the own object and the first slider on it or
    // below it.
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Slider> slider;
    // Seconds.
    float delay = 2;

    void OnCreate() override;
    void OnEnable() override;

    void BtnInteractableDelay();

private:
    Engine::Routine Delay();
};

}  // namespace Larkspur::Utility
