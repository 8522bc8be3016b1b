#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Toggle;
}

namespace Larkspur::Vibration {

// The vibration switch of the settings menu: stores "can_vibrate" (1 on, 0 off) and tells every
// handler to read it again. Switching vibration off gives a last long buzz; switching it on
// gives none.
class VibrationToggler : public Engine::Component {
public:
    // Found on the own object when created.
    Engine::Ref<Engine::Toggle> vibrationToggle;
    // Whether the stored setting was on when the toggler was created.
    bool canVibrateToggleState = true;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void ToggleVibrate(bool isVibrateOn);

private:
    Engine::Subscription change_;
};

}  // namespace Larkspur::Vibration
