#include "app/feedback/HoldButton.h"

#include <cmath>

#include "app/feedback/SoundManager.h"
#include "app/feedback/VibrationHandler.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Larkspur {

using Vibration::VibrationHandler;
using Vibration::VibrationStrength;

void HoldButton::OnPointerDown(const Engine::PointerEventData&) { pointerDown = true; }

void HoldButton::OnPointerUp(const Engine::PointerEventData&) { Reset(); }

// A press cut short by hiding the element ends there: a hidden element hears no release, and
// it must not go on counting (and fire by itself) when it is shown again.
void HoldButton::OnDisable() { Reset(); }

void HoldButton::OnUpdate() {
    if (!pointerDown) return;
    BuzzOnce();
    const auto& time = runtime().time();
    object().rect.localRotation = static_cast<float>(std::sin(time.time * wiggleSpeed));
    pointerDownTimer += time.deltaTime;
    if (pointerDownTimer >= requiredHoldTime) {
        Reset();
        Engine::Log::Info("Long press triggered");
        LongPress();
    }
}

void HoldButton::LongPress() {
    OnLongPress.Raise();
    BuzzOnce();
    Audio::SoundManager::Instance->PlayWarningClip();
}

void HoldButton::BuzzOnce() {
    if (!canVibrate) return;
    // Cleared first, so that a failing vibration is not retried every frame of the press.
    canVibrate = false;
    if (canVibrateOverride) VibrationHandler::Instance->Vibrate(VibrationStrength::Short);
}

void HoldButton::Reset() {
    pointerDown = false;
    pointerDownTimer = 0;
    object().rect.localRotation = 0;
    canVibrate = true;
}

}  // namespace Larkspur
