/*
 * Drives Android's vibrator service through class-wide state that is filled on the first vibrate
 * request. Each vibrate call passes Ready, which runs Initialize and checks for a vibrator, then
 * optionally cancels what is running, and finally picks a call by ApiLevel and amplitude control.
 * On the effect paths a Java effect object is made, handed to the vibrator and released. Messages
 * go through Write, which passes nothing while LogLevel is Disabled, its starting value. Reset
 * empties the state, so the next request sets the driver up afresh.
 */
#include "app/vibration/Vibration_Android.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/device/Device.h"
#include "engine/device/JavaBridge.h"

namespace Larkspur::Vibration {
namespace {

constexpr const char* kVibrationEffect = "android.os.VibrationEffect";

// The result is a view into the caller's text, not a copy. The casts are needed because
// std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A 32-bit signed decimal: an optional sign, then digits only.
std::optional<std::int32_t> ReadInt32(std::string_view s) {
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped first: "+5" is
    // read as 5.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-')) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole piece must be used up: "12a" stops at the letter and gives nothing, and so does
    // "3000000000", which overflows 32 bits.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string OneShotDescription(std::int64_t milliseconds, std::int32_t amplitude, bool cancel) {
    return fmt::format("Vibrate ({0}, {1}, {2})", milliseconds, amplitude, Engine::BoolText(cancel));
}

std::string WaveformDescription(const std::vector<std::int64_t>& pattern, const std::vector<std::int32_t>* amplitudes,
                                std::int32_t repeat, bool cancel) {
    return fmt::format("Vibrate (({0}), ({1}), {2}, {3})", fmt::join(pattern, ", "),
                       amplitudes ? fmt::format("{}", fmt::join(*amplitudes, ", ")) : std::string("null"), repeat,
                       Engine::BoolText(cancel));
}

}  // namespace

std::int32_t Vibration_Android::PredefinedEffect::EFFECT_CLICK = 0;
std::int32_t Vibration_Android::PredefinedEffect::EFFECT_DOUBLE_CLICK = 0;
std::int32_t Vibration_Android::PredefinedEffect::EFFECT_HEAVY_CLICK = 0;
std::int32_t Vibration_Android::PredefinedEffect::EFFECT_TICK = 0;

Vibration_Android::logLevel Vibration_Android::LogLevel = Vibration_Android::logLevel::Disabled;
Engine::JavaObject Vibration_Android::vibrator;
Engine::JavaObject Vibration_Android::vibrationEffectClass;
std::int32_t Vibration_Android::defaultAmplitude = 255;
// Below both support thresholds, so no effect call counts as supported until Initialize has read
// the real level.
std::int32_t Vibration_Android::ApiLevel = 1;
bool Vibration_Android::isInitialized = false;

bool Vibration_Android::IsVibrationEffectSupported() { return ApiLevel > 25; }
bool Vibration_Android::IsPredefinedEffectSupported() { return ApiLevel > 28; }

void Vibration_Android::Write(Engine::LogLevel level, const std::string& message) {
    if (level == Engine::LogLevel::Info && (LogLevel == logLevel::Info || LogLevel == logLevel::Warning))
        Engine::Log::Info(message);
    else if (level == Engine::LogLevel::Warning && LogLevel == logLevel::Warning) Engine::Log::Warning(message);
}

// isInitialized is set last, so an attempt that finds no bridge or fails on the way is repeated at
// the next vibrate request.
void Vibration_Android::Initialize() {
    // Android, or a browser's vibrator behind the same interface.
    if (isInitialized || !Engine::Device::Java()) return;
    auto bridge = Engine::Device::Java();
    if (!bridge) return;

    // Everything is read into locals first: a failing call leaves the driver as it was, and the
    // handles made so far are released on the way out.
    std::int32_t apiLevel = 0;
    {
        // Scoped so that this class handle is gone before the other Java objects are made.
        Engine::JavaObject version = bridge->FindClass("android.os.Build$VERSION");
        apiLevel = version.GetStaticInt("SDK_INT");
    }
    Engine::JavaObject newVibrator;
    Engine::JavaObject newEffectClass;
    std::int32_t newDefaultAmplitude = defaultAmplitude;
    std::int32_t click = PredefinedEffect::EFFECT_CLICK, doubleClick = PredefinedEffect::EFFECT_DOUBLE_CLICK,
                 heavyClick = PredefinedEffect::EFFECT_HEAVY_CLICK, tick = PredefinedEffect::EFFECT_TICK;
    if (Engine::JavaObject activity = bridge->CurrentActivity()) {
        newVibrator = activity.CallObject("getSystemService", {std::string("vibrator")});
        if (apiLevel > 25) {
            // Android has this class only from API level 26. Below that the handle stays empty,
            // and the vibrate calls must take their legacy branch.
            newEffectClass = bridge->FindClass(kVibrationEffect);
            newDefaultAmplitude = std::clamp(newEffectClass.GetStaticInt("DEFAULT_AMPLITUDE"), 1, 255);
        }
        if (apiLevel > 28) {
            click = newEffectClass.GetStaticInt("EFFECT_CLICK");
            doubleClick = newEffectClass.GetStaticInt("EFFECT_DOUBLE_CLICK");
            heavyClick = newEffectClass.GetStaticInt("EFFECT_HEAVY_CLICK");
            tick = newEffectClass.GetStaticInt("EFFECT_TICK");
        }
    }

    // The bridge reads are done by now, so the shared state changes together, not half from one
    // device and half from defaults.
    ApiLevel = apiLevel;
    vibrator = std::move(newVibrator);
    vibrationEffectClass = std::move(newEffectClass);
    defaultAmplitude = newDefaultAmplitude;
    PredefinedEffect::EFFECT_CLICK = click;
    PredefinedEffect::EFFECT_DOUBLE_CLICK = doubleClick;
    PredefinedEffect::EFFECT_HEAVY_CLICK = heavyClick;
    PredefinedEffect::EFFECT_TICK = tick;
    Write(Engine::LogLevel::Info, "Vibration component initialized");
    isInitialized = true;
}

bool Vibration_Android::Ready(const std::string& description) {
    Initialize();
    if (!isInitialized) {
        Write(Engine::LogLevel::Warning, description + ": Not initialized");
        return false;
    }
    // Asked of the device on each request, not remembered from setup.
    if (!HasVibrator()) {
        Write(Engine::LogLevel::Warning, description + ": Device doesn't have Vibrator");
        return false;
    }
    return true;
}

void Vibration_Android::Vibrate(std::int64_t milliseconds, std::int32_t amplitude, bool cancel) {
    if (!Ready(OneShotDescription(milliseconds, amplitude, cancel))) return;
    // Comes before the new vibration starts, so it stops the earlier one and not this one.
    if (cancel) Cancel();

    if (!IsVibrationEffectSupported()) {
        // The legacy call takes a duration only, so the amplitude has no effect here.
        vibrator.CallVoid("vibrate", {milliseconds});
        Write(Engine::LogLevel::Info, OneShotDescription(milliseconds, amplitude, cancel) + ": Legacy called");
        return;
    }
    // -1 and 300 both become 255, while 0 passes through to be replaced further down.
    if (amplitude < 0 || amplitude > 255) amplitude = 255;
    const bool amplitudeControl = HasAmplitudeControl();
    // Tested before 0 is replaced, so an explicit 0 also counts as a set amplitude. The default -1
    // is already 255 here and gives no warning.
    if (!amplitudeControl && amplitude < 255)
        Write(Engine::LogLevel::Warning, OneShotDescription(milliseconds, amplitude, cancel) +
                                             ": Device doesn't have Amplitude Control, but Amplitude was set");
    if (amplitude == 0) amplitude = defaultAmplitude;
    // Comes last so that it overrides whatever was chosen: a request for 80 on a device without
    // amplitude control goes out as 255.
    if (!amplitudeControl) amplitude = 255;

    Engine::JavaObject effect = vibrationEffectClass.CallStaticObject("createOneShot", {milliseconds, amplitude});
    vibrator.CallVoid("vibrate", {effect.Ref()});
    effect.Release();
    // The description is built again with the amplitude really used: a request of (250, -1) is
    // logged here as 250 and 255.
    Write(Engine::LogLevel::Info, OneShotDescription(milliseconds, amplitude, cancel) + ": Effect called");
}

void Vibration_Android::Vibrate(const std::vector<std::int64_t>& pattern, std::vector<std::int32_t>* amplitudes,
                                std::int32_t repeat, bool cancel) {
    if (!Ready(WaveformDescription(pattern, amplitudes, repeat, cancel))) return;

    // With four durations and three amplitudes the pattern still plays, without amplitudes. The
    // caller's array is left untouched in that case, as clamping happens only when the lengths
    // match.
    if (amplitudes && amplitudes->size() != pattern.size()) {
        Write(Engine::LogLevel::Warning,
              WaveformDescription(pattern, amplitudes, repeat, cancel) +
                  ": Length of Amplitudes array is not equal to Pattern array. Amplitudes will be ignored.");
        amplitudes = nullptr;
    } else if (amplitudes) {
        // Writes through the pointer: the caller's {0, 80, 300} becomes {1, 80, 255}.
        for (auto& a : *amplitudes) a = std::clamp(a, 1, 255);
    }
    if (cancel) Cancel();

    if (!IsVibrationEffectSupported()) {
        // Amplitudes are not passed on here, though the log line below still lists those that were
        // given.
        vibrator.CallVoid("vibrate", {pattern, repeat});
        Write(Engine::LogLevel::Info, WaveformDescription(pattern, amplitudes, repeat, cancel) + ": Legacy called");
        return;
    }
    if (amplitudes && !HasAmplitudeControl()) {
        // Written before the pointer is cleared, so that the message shows the amplitudes being
        // dropped.
        Write(Engine::LogLevel::Warning, WaveformDescription(pattern, amplitudes, repeat, cancel) +
                                             ": Device doesn't have Amplitude Control, but Amplitudes was set");
        amplitudes = nullptr;
    }

    // From here a null pointer means no amplitudes, whether none were given or they were dropped
    // above, and it selects the shorter createWaveform.
    Engine::JavaObject effect = amplitudes ? vibrationEffectClass.CallStaticObject("createWaveform",
                                                                                   {pattern, *amplitudes, repeat})
                                           : vibrationEffectClass.CallStaticObject("createWaveform", {pattern, repeat});
    vibrator.CallVoid("vibrate", {effect.Ref()});
    effect.Release();
    Write(Engine::LogLevel::Info, WaveformDescription(pattern, amplitudes, repeat, cancel) +
                                      (amplitudes ? ": Effect with amplitudes called" : ": Effect called"));
}

void Vibration_Android::VibratePredefined(std::int32_t effectId, bool cancel) {
    const std::string description = fmt::format("VibratePredefined ({0})", effectId);
    if (!Ready(description)) return;
    // Checked before the cancel, so a request the device can't serve leaves a running vibration
    // alone.
    if (!IsPredefinedEffectSupported()) {
        Write(Engine::LogLevel::Warning, description + ": Device doesn't support Predefined Effects (Api Level >= 29)");
        return;
    }
    if (cancel) Cancel();
    Engine::JavaObject effect = vibrationEffectClass.CallStaticObject("createPredefined", {effectId});
    vibrator.CallVoid("vibrate", {effect.Ref()});
    effect.Release();
    Write(Engine::LogLevel::Info, description + ": Predefined effect called");
}

// Each piece between commas gives one entry, so later entries keep their index: "0, 200, x, -5"
// becomes {0, 200, 0, 0}. A text that is present but empty gives a single 0, and "5," gives {5,
// 0}.
std::vector<std::int64_t> Vibration_Android::ParsePattern(std::optional<std::string_view> pattern) {
    std::vector<std::int64_t> result;
    if (!pattern) return result;
    std::string_view rest = Trim(*pattern);
    while (true) {
        const size_t comma = rest.find(',');
        // Without a further comma the count is npos, and substr then takes all that is left.
        const auto value = ReadInt32(Trim(rest.substr(0, comma)));
        result.push_back(value && *value > 0 ? *value : 0);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

std::int32_t Vibration_Android::GetApiLevel() { return ApiLevel; }
std::int32_t Vibration_Android::GetDefaultAmplitude() { return defaultAmplitude; }

bool Vibration_Android::HasVibrator() {
    // Before setup and after Reset the handle is empty, so the answer is false without a Java
    // call. Asking does not start the setup.
    if (!vibrator) return false;
    return vibrator.CallBool("hasVibrator");
}

bool Vibration_Android::HasAmplitudeControl() {
    // The level is checked first because Android's vibrator has hasAmplitudeControl only from API
    // level 26.
    if (!vibrator || !IsVibrationEffectSupported()) return false;
    return vibrator.CallBool("hasAmplitudeControl");
}

void Vibration_Android::Cancel() {
    // Makes Cancel do nothing before the driver is set up, since callers may use it without
    // passing Ready.
    if (!HasVibrator()) return;
    vibrator.CallVoid("cancel");
    Write(Engine::LogLevel::Info, "Cancel (): Called");
}

void Vibration_Android::Reset() {
    vibrator.Release();
    vibrationEffectClass.Release();
    defaultAmplitude = 255;
    ApiLevel = 1;
    isInitialized = false;
    PredefinedEffect::EFFECT_CLICK = 0;
    PredefinedEffect::EFFECT_DOUBLE_CLICK = 0;
    PredefinedEffect::EFFECT_HEAVY_CLICK = 0;
    PredefinedEffect::EFFECT_TICK = 0;
    // The log level goes back as well, so a level chosen earlier must be set again after a Reset.
    LogLevel = logLevel::Disabled;
}

}  // namespace Larkspur::Vibration
