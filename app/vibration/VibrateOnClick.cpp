/*
 * Turns each click of the button on its own object into a vibration request at the set strength,
 * listening only between OnEnable and OnDisable.
 */
#include "app/vibration/VibrateOnClick.h"

#include "app/vibration/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Vibration {

void VibrateOnClick::OnCreate() { button = GetComponent<Engine::Button>(); }

void VibrateOnClick::OnEnable() {
    click_ = button->onClick.SubscribeScoped([this] { OnClick(); });
}

void VibrateOnClick::OnDisable() { click_.Reset(); }

void VibrateOnClick::OnClick() { VibrationHandler::Instance->Vibrate(strength); }

}  // namespace Larkspur::Vibration
