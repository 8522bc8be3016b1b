#pragma once
#include "app/vibration/VibrationStrength.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::Vibration {

// The app's haptic feedback: short, standard and long one-shot vibrations through the driver,
// each only while the user's setting ("can_vibrate", absent meaning on) allows it and the
// strength's own switch is on. One per scene; it reads the setting when created and again on
// every OnVibrationToggle.
//
// A failure of the driver reaches the caller (before the strength's message is written).
class VibrationHandler : public Engine::Component {
public:
    // Read-only to others: the handler claims it itself. Missing once its object is gone.
    static const Engine::Ref<VibrationHandler>& Instance;
    // Raised after the user changes the vibration setting.
    static Engine::Event<> OnVibrationToggle;

    // The user's setting as last read from the settings store.
    bool canVibrate = true;
    // Set in the scene.
    bool canVibrateShort = true;
    bool canVibrateLong = true;
    bool canVibrateStandard = true;
    // Durations in milliseconds, set in the scene.
    int standardStrength = 100;
    int longStrength = 250;
    int shortStrength = 50;

    // Reads the settings store afresh.
    bool CanVibrate() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Nothing while canVibrate is off; otherwise the strength's operation.
    void Vibrate(VibrationStrength _strength);
    void VibrateStandard();
    void VibrateLong();
    void VibrateShort();
    // Re-reads "can_vibrate" into canVibrate.
    void GetCanVibrateState();

private:
    void SetCanVibrate(bool value) { canVibrate = value; }
    void OneShot(bool strengthOn, int milliseconds, const char* message);

    static Engine::Ref<VibrationHandler> instance_;
    Engine::Subscription vibrationToggle_;
};

}  // namespace Larkspur::Vibration
