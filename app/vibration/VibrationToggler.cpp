/*
 * Carries the user's switch into the settings store and on to the handlers. OnCreate shows the
 * stored value, and ToggleVibrate then buzzes, stores and announces, in that order.
 */
#include "app/vibration/VibrationToggler.h"

#include <exception>

#include "app/vibration/VibrationHandler.h"
#include "app/vibration/Vibration_Android.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Vibration {

using Engine::Log;
using Engine::Settings;

void VibrationToggler::OnCreate() {
    vibrationToggle = GetComponent<Engine::Toggle>();
    canVibrateToggleState = Settings::GetInt("can_vibrate", 1) == 1;
    // Set without notifying, so that showing the stored value is not taken for a user's change.
    if (auto* t = vibrationToggle.get()) t->SetIsOnWithoutNotify(canVibrateToggleState);
}

void VibrationToggler::OnEnable() {
    if (auto* t = vibrationToggle.get())
        change_ = t->onValueChanged.SubscribeScoped([this](bool on) { ToggleVibrate(on); });
}

void VibrationToggler::OnDisable() { change_.Reset(); }

void VibrationToggler::ToggleVibrate(bool isVibrateOn) {
    // The setting before this change decides: switching off buzzes, switching on does not.
    try {
        // The handler re-reads the store only on the Raise below, so canVibrate still holds the
        // old setting here.
        if (VibrationHandler::Instance->canVibrate) VibrationHandler::Instance->VibrateLong();
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Vibration Toggler vibration exception occured: ") + ex.what());
        try {
            // Goes straight to the driver, past the handler's own switches and durations.
            Vibration_Android::Vibrate(250, -1, false);
            Log::Info("Long vibration triggered");
        } catch (const std::exception& again) {
            Log::Warning(std::string("Cannot vibrate. Vibration Toggler vibration exception occured: ") + again.what());
        }
    }

    Log::Info(std::string("Vibration Toggling: ") + Engine::BoolText(isVibrateOn));
    Settings::SetInt("can_vibrate", isVibrateOn ? 1 : 0);
    Settings::Save();
    // Raised after SetInt because handlers answer by reading the store; raised earlier, they would
    // keep the old value.
    VibrationHandler::OnVibrationToggle.Raise();
}

}  // namespace Larkspur::Vibration
