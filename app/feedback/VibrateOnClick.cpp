/*
 * Vibrates at the set strength when the button on the same object is clicked. OnCreate finds the
 * button, which OnEnable needs; OnDisable tolerates one already gone.
 */
#include "app/feedback/VibrateOnClick.h"

#include "app/feedback/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Vibration {

void VibrateOnClick::OnCreate() { button = GetComponent<Engine::Button>(); }

void VibrateOnClick::OnEnable() { clickHandle_ = button->onClick.Subscribe([this] { OnClick(); }, this); }

void VibrateOnClick::OnDisable() {
    if (auto* b = button.get()) b->onClick.Unsubscribe(clickHandle_);
}

void VibrateOnClick::OnClick() { VibrationHandler::Instance->Vibrate(strength); }

}  // namespace Larkspur::Vibration
