/*
 * Decides whether a requested vibration goes out and for how long, then hands it to
 * Vibration_Android. Vibrate picks the strength's method, and all three end in OneShot, where the
 * user's setting and the strength's own switch are both tested. The setting is held in canVibrate,
 * so a stored change takes effect only after OnVibrationToggle is raised.
 */
#include "app/vibration/VibrationHandler.h"

#include "app/vibration/Vibration_Android.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Vibration {

using Engine::Log;

Engine::Ref<VibrationHandler> VibrationHandler::instance_;
const Engine::Ref<VibrationHandler>& VibrationHandler::Instance = VibrationHandler::instance_;
Engine::Event<> VibrationHandler::OnVibrationToggle;

bool VibrationHandler::CanVibrate() const { return Engine::Settings::GetInt("can_vibrate", 1) == 1; }

void VibrationHandler::OnCreate() {
    if (!Engine::KeepFirstInstance(instance_, *this)) return;
    GetCanVibrateState();
}

void VibrationHandler::OnEnable() {
    // Only the instance that holds the slot listens for the toggle.
    if (instance_.get() != this) return;
    vibrationToggle_ = OnVibrationToggle.SubscribeScoped([this] { GetCanVibrateState(); });
}

void VibrationHandler::OnDisable() { vibrationToggle_.Reset(); }

void VibrationHandler::Vibrate(VibrationStrength _strength) {
    if (!canVibrate) return;
    switch (_strength) {
        case VibrationStrength::Standard: VibrateStandard(); break;
        case VibrationStrength::Long: VibrateLong(); break;
        case VibrationStrength::Short: VibrateShort(); break;
    }
}

void VibrationHandler::VibrateStandard() {
    OneShot(canVibrateStandard, standardStrength, "Standard vibration triggered");
}

void VibrationHandler::VibrateLong() { OneShot(canVibrateLong, longStrength, "Long vibration triggered"); }

void VibrationHandler::VibrateShort() { OneShot(canVibrateShort, shortStrength, "Short vibration triggered"); }

void VibrationHandler::OneShot(bool strengthOn, int milliseconds, const char* message) {
    // canVibrate is tested again because the three strength methods are public and can be called
    // without Vibrate, as VibrationToggler does.
    if (!canVibrate || !strengthOn) return;
    Vibration_Android::Vibrate(milliseconds, -1, false);
    Log::Info(message);
}

void VibrationHandler::GetCanVibrateState() { SetCanVibrate(CanVibrate()); }

}  // namespace Larkspur::Vibration
