#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/device/JavaBridge.h"

namespace Engine {

// How the simulated phone is set up.
struct SimulatedAndroidConfig {
    std::int32_t apiLevel = 33;
    bool hasActivity = true;
    bool hasVibrator = true;
    bool hasAmplitudeControl = true;
    // android.os.VibrationEffect.DEFAULT_AMPLITUDE.
    std::int32_t defaultAmplitude = -1;
    std::string packageName = "org.larkspur.starchart";
    // Whether an activity answers the app-details settings intent.
    bool hasSettingsPage = true;
};

// One thing the vibrator was told to do.
struct DeviceVibration {
    enum class Kind { OneShot, Waveform, Predefined, Legacy, LegacyPattern, Cancel };
    Kind kind = Kind::OneShot;
    std::int64_t durationMs = 0;  // one pass; 0 for a cancel
    std::int32_t amplitude = -1;  // of a one-shot; -1 for the default or none
    std::vector<std::int64_t> timings;
    std::vector<std::int32_t> amplitudes;
    std::int32_t repeat = -1;
    std::int32_t effectId = -1;
    // "oneShot 100 ms at 255", "waveform [0, 100] ms repeat -1", "cancel", ...
    std::string Describe() const;
};

// An Android phone as the app sees it through the Java bridge, for the desktop and the tests:
// the API level, the current activity, the vibrator service and android.os.VibrationEffect,
// and the app's page in the system settings (android.net.Uri, android.content.Intent,
// the activity's getPackageName and startActivity).
// It checks arguments the way Android does (an amplitude out of range throws), records the calls
// as readable text, reports what the vibrator received, and counts the references it has
// handed out and not yet got back, so that a test can see that nothing leaks. It stands for the
// browser's vibrator for a whole session, so only the last kKept calls and vibrations are kept,
// beside the counts of all of them.
//
// Call texts: "android.os.Build$VERSION.SDK_INT" (static field),
// "android.os.VibrationEffect.createOneShot(100L, 255)" (static method),
// "activity.getSystemService(\"vibrator\")", "vibrator.vibrate(effect#1)" (object methods).
// Longs end in L, arrays are written [..], objects by their label.
class SimulatedAndroid : public JavaBridge {
public:
    // Android's ids of the predefined effects.
    static constexpr std::int32_t kEffectClick = 0;
    static constexpr std::int32_t kEffectDoubleClick = 1;
    static constexpr std::int32_t kEffectTick = 2;
    static constexpr std::int32_t kEffectHeavyClick = 5;

    using Config = SimulatedAndroidConfig;
    using Vibration = DeviceVibration;

    static std::shared_ptr<SimulatedAndroid> Create(Config config = {});
    // Use Create: handles need the bridge to be held in a shared_ptr.
    explicit SimulatedAndroid(Config config);
    ~SimulatedAndroid() override = default;

    Config GetConfig() const;
    void SetConfig(const Config& config);

    // Every later call whose text contains callText throws a JavaException with the message
    // (by default a RuntimeException naming the call).
    void FailOn(std::string callText, std::string message = "");
    void ClearFailures();

    static constexpr std::size_t kKept = 1000;

    // The last kKept calls, oldest first; how many were made since the last ClearCalls.
    std::vector<std::string> Calls() const;
    std::size_t CallCount() const;
    void ClearCalls();
    // The last kKept vibrations and cancels, oldest first; how many were received since the last
    // ClearVibrations.
    std::vector<Vibration> Vibrations() const;
    std::size_t VibrationCount() const;
    void ClearVibrations();
    // Called (outside the device's lock) for every vibration and cancel the vibrator receives;
    // the desktop shakes its window with it.
    void SetVibrationListener(std::function<void(const Vibration&)> listener);

    // The activities started, one a line: "<action> <data> [<categories>] flags 0x<hex>".
    std::vector<std::string> StartedActivities() const;

    int OutstandingObjects() const;
    // Labels of the references not released yet, for messages.
    std::vector<std::string> OutstandingObjectNames() const;

protected:
    JavaRef RawFindClass(std::string_view className) override;
    JavaRef RawNewObject(std::string_view className, const JavaArgs& args) override;
    JavaValue RawGetStatic(JavaRef cls, std::string_view field) override;
    JavaValue RawCallStatic(JavaRef cls, std::string_view method, const JavaArgs& args) override;
    JavaValue RawCall(JavaRef object, std::string_view method, const JavaArgs& args) override;
    void RawRelease(JavaRef ref) noexcept override;

private:
    enum class Kind { Class, Activity, Vibrator, Effect, Uri, Intent };
    struct IntentData {
        std::string action;
        std::string data;
        std::vector<std::string> categories;
        std::int32_t flags = 0;
    };
    struct Object {
        Kind kind;
        std::string label;  // the class name for a class
        Vibration effect;   // for an effect: what it does when played
        std::string text;   // for a uri: its text
        // For an intent; shared by every reference to the same intent (its builder methods
        // return the intent itself).
        std::shared_ptr<IntentData> intent;
    };

    JavaRef Make(Kind kind, std::string label, Vibration effect = {});
    JavaRef MakeObject(Object object);
    JavaValue CallActivity(std::string_view method, const JavaArgs& args);
    JavaValue CallIntent(JavaRef self, std::string_view method, const JavaArgs& args);
    const Object& Get(JavaRef ref, std::string_view member) const;
    std::string Text(const JavaValue& value) const;
    std::string ArgsText(const JavaArgs& args) const;
    // Records the call and throws when it is set to fail.
    void Record(const std::string& call);
    void Received(Vibration v, std::vector<Vibration>& out);
    JavaValue CallVibrator(std::string_view method, const JavaArgs& args, std::vector<Vibration>& out);
    JavaValue CallVibrationEffect(std::string_view method, const JavaArgs& args);
    std::int64_t EffectDuration(std::int32_t effectId) const;
    void Notify(const std::vector<Vibration>& vibrations);

    mutable std::mutex mutex_;
    Config config_;
    std::map<std::int64_t, Object> objects_;
    std::int64_t nextId_ = 1;
    int effectsMade_ = 0;
    int othersMade_ = 0;
    std::vector<std::string> startedActivities_;
    std::vector<std::pair<std::string, std::string>> failures_;
    std::deque<std::string> calls_;
    std::size_t callCount_ = 0;
    std::deque<Vibration> vibrations_;
    std::size_t vibrationCount_ = 0;
    std::function<void(const Vibration&)> listener_;
};

}  // namespace Engine
