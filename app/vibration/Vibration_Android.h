#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/JavaObject.h"
#include "engine/store/Log.h"

namespace Larkspur::Vibration {

// The app's only way to make the phone vibrate: a class-wide driver over Android's vibrator
// service, reached through the device's Java bridge. It sets itself up on the first vibrate
// request (only on Android; elsewhere it never does) and then uses the richest call the device
// has: vibration effects with amplitudes from API level 26, predefined effects from 29, the
// plain millisecond vibration below 26. Each vibrate call ends with one line for the log,
// filtered by the driver's own LogLevel.
//
// Failures of the bridge reach the caller, after every object made for the call is released.
class Vibration_Android {
public:
    enum class logLevel : std::int32_t { Disabled = 0, Info = 1, Warning = 2 };

    // Android's ids of the predefined effects; 0 until the driver is set up on API level 29+.
    struct PredefinedEffect {
        static std::int32_t EFFECT_CLICK;
        static std::int32_t EFFECT_DOUBLE_CLICK;
        static std::int32_t EFFECT_HEAVY_CLICK;
        static std::int32_t EFFECT_TICK;
    };

    // Which of the driver's messages reach the platform log. Nothing in the app changes it.
    static logLevel LogLevel;

    // One-shot vibration. Amplitude 1..255; 0 means the device's default amplitude; anything
    // else (the default -1 among it) means full strength.
    static void Vibrate(std::int64_t milliseconds, std::int32_t amplitude = -1, bool cancel = false);
    // Waveform vibration: pattern in Android's waveform form, amplitudes (when given) one per
    // duration and clamped to 1..255 in the caller's own array; repeat is the index at which the
    // waveform repeats, -1 for none.
    static void Vibrate(const std::vector<std::int64_t>& pattern, std::vector<std::int32_t>* amplitudes = nullptr,
                        std::int32_t repeat = -1, bool cancel = false);
    // One of PredefinedEffect's ids; needs API level 29.
    static void VibratePredefined(std::int32_t effectId, bool cancel = false);

    // Comma-separated numbers to a pattern: no text gives none; a piece that is not a 32-bit
    // number, or is negative, gives 0.
    static std::vector<std::int64_t> ParsePattern(std::optional<std::string_view> pattern);

    static std::int32_t GetApiLevel();
    static std::int32_t GetDefaultAmplitude();
    static bool HasVibrator();
    static bool HasAmplitudeControl();
    // Stops any running vibration.
    static void Cancel();

    // Forgets the device: back to the state at app start (the vibrator is released). For a
    // change of device and for tests; the app itself never calls it.
    static void Reset();

private:
    static void Initialize();
    // From API level 26 (one-shot and waveform effects with amplitudes).
    static bool IsVibrationEffectSupported();
    // From API level 29.
    static bool IsPredefinedEffectSupported();
    // The log rule: info lines pass at Info and Warning, warning lines only at Warning.
    static void Write(Engine::LogLevel level, const std::string& message);
    // The two checks every vibrate call starts with; false (after the warning) to stop.
    static bool Ready(const std::string& description);

    static Engine::JavaObject vibrator;
    static Engine::JavaObject vibrationEffectClass;
    static std::int32_t defaultAmplitude;
    static std::int32_t ApiLevel;
    static bool isInitialized;
};

}  // namespace Larkspur::Vibration
