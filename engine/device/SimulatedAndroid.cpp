/*
 * Plays the Java side of a bridge in memory: class lookups, constructors, static fields and method
 * calls are matched by name and argument types, and what does not match throws a JavaException.
 * Objects handed out live in objects_ under a number until RawRelease removes them. The
 * configuration, read at each call, decides which classes, fields and methods exist. Uses of
 * constructors, fields and methods go through Record, which logs them and applies the failures set
 * by FailOn. The entry points lock mutex_ and the helpers they call rely on it being held, except
 * Notify, which locks it itself.
 */
#include "engine/device/SimulatedAndroid.h"

#include <numeric>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace Engine {
namespace {

constexpr std::string_view kBuildVersion = "android.os.Build$VERSION";
constexpr std::string_view kVibrationEffect = "android.os.VibrationEffect";
constexpr std::string_view kUri = "android.net.Uri";
constexpr std::string_view kIntent = "android.content.Intent";

// The argument types of one Java signature, by the JavaValue alternative they take.
template <typename... T>
bool Takes(const JavaArgs& args) {
    if (args.size() != sizeof...(T)) return false;
    size_t i = 0;
    // The fold runs left to right and stops at the first mismatch; the size test above keeps i
    // within the list. Types must match exactly: an int32 given for a long duration is refused,
    // since nothing widens it.
    return (std::holds_alternative<T>(args[i++]) && ...);
}

JavaException IllegalArgument(const std::string& message) {
    return JavaException("java.lang.IllegalArgumentException: " + message);
}

std::int64_t Sum(const std::vector<std::int64_t>& timings) {
    // The 64-bit start value sets the type of the running total; a plain 0 would add up in int.
    return std::accumulate(timings.begin(), timings.end(), std::int64_t{0});
}

}  // namespace

std::string DeviceVibration::Describe() const {
    switch (kind) {
        case Kind::OneShot: return fmt::format("oneShot {0} ms at {1}", durationMs, amplitude);
        case Kind::Waveform:
            // Without amplitudes the text leaves them out: timings 0, 100, 50 and repeat -1 give
            // "waveform [0, 100, 50] ms repeat -1".
            if (amplitudes.empty())
                return fmt::format("waveform [{0}] ms repeat {1}", fmt::join(timings, ", "), repeat);
            return fmt::format("waveform [{0}] ms at [{1}] repeat {2}", fmt::join(timings, ", "),
                               fmt::join(amplitudes, ", "), repeat);
        case Kind::Predefined: return fmt::format("predefined {0}", effectId);
        case Kind::Legacy: return fmt::format("legacy {0} ms", durationMs);
        case Kind::LegacyPattern:
            return fmt::format("legacy pattern [{0}] ms repeat {1}", fmt::join(timings, ", "), repeat);
        case Kind::Cancel: return "cancel";
    }
    return "?";
}

std::shared_ptr<SimulatedAndroid> SimulatedAndroid::Create(Config config) {
    return std::make_shared<SimulatedAndroid>(std::move(config));
}

SimulatedAndroid::SimulatedAndroid(Config config) : config_(std::move(config)) {}

SimulatedAndroid::Config SimulatedAndroid::GetConfig() const {
    std::lock_guard lock(mutex_);
    return config_;
}

// Takes effect from the next call; objects already handed out stay, so a VibrationEffect class
// found earlier keeps its reference after apiLevel is lowered.
void SimulatedAndroid::SetConfig(const Config& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

// The text is matched as a substring of the recorded call, so "vibrate(" fails
// vibrator.vibrate(20L) but leaves vibrator.cancel() alone. An entry is not used up: it fails each
// matching call until ClearFailures.
void SimulatedAndroid::FailOn(std::string callText, std::string message) {
    std::lock_guard lock(mutex_);
    failures_.emplace_back(std::move(callText), std::move(message));
}

void SimulatedAndroid::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

namespace {
template <typename T>
void Keep(std::deque<T>& kept, std::size_t& count, T item) {
    // Items come in one at a time, so testing for equality is enough to hold the size at kKept.
    // The count goes on: after kKept + 5 items the oldest five are gone and the count is kKept +
    // 5.
    if (kept.size() == SimulatedAndroid::kKept) kept.pop_front();
    kept.push_back(std::move(item));
    ++count;
}
}  // namespace

std::vector<std::string> SimulatedAndroid::Calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

std::size_t SimulatedAndroid::CallCount() const {
    std::lock_guard lock(mutex_);
    return callCount_;
}

void SimulatedAndroid::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    callCount_ = 0;
}

std::vector<SimulatedAndroid::Vibration> SimulatedAndroid::Vibrations() const {
    std::lock_guard lock(mutex_);
    return {vibrations_.begin(), vibrations_.end()};
}

std::size_t SimulatedAndroid::VibrationCount() const {
    std::lock_guard lock(mutex_);
    return vibrationCount_;
}

void SimulatedAndroid::ClearVibrations() {
    std::lock_guard lock(mutex_);
    vibrations_.clear();
    vibrationCount_ = 0;
}

void SimulatedAndroid::SetVibrationListener(std::function<void(const Vibration&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// Counts references rather than distinct things: two lookups of one class count as two, and each
// stays until RawRelease. A number that keeps growing points to references that are not given
// back.
int SimulatedAndroid::OutstandingObjects() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(objects_.size());
}

std::vector<std::string> SimulatedAndroid::OutstandingObjectNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [id, o] : objects_) names.push_back(o.label);
    return names;
}

JavaRef SimulatedAndroid::Make(Kind kind, std::string label, Vibration effect) {
    return MakeObject(Object{kind, std::move(label), std::move(effect), {}, {}});
}

JavaRef SimulatedAndroid::MakeObject(Object object) {
    // Numbers are not reused, so a released reference cannot come to mean a newer object.
    const JavaRef ref{nextId_++};
    objects_.emplace(ref.id, std::move(object));
    return ref;
}

std::vector<std::string> SimulatedAndroid::StartedActivities() const {
    std::lock_guard lock(mutex_);
    return startedActivities_;
}

const SimulatedAndroid::Object& SimulatedAndroid::Get(JavaRef ref, std::string_view member) const {
    const auto it = objects_.find(ref.id);
    if (it == objects_.end())
        throw JavaException(fmt::format("{0}: the reference #{1} was released or never made", member, ref.id));
    return it->second;
}

// Writes a value as it appears in the call log, which is also what FailOn matches. The marks tell
// types apart: an int prints 20, a long 20L and a string "20".
std::string SimulatedAndroid::Text(const JavaValue& value) const {
    struct Visitor {
        const SimulatedAndroid& self;
        std::string operator()(std::monostate) const { return "void"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(std::int64_t l) const { return std::to_string(l) + "L"; }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const std::vector<std::int32_t>& v) const {
            return fmt::format("[{0}]", fmt::join(v, ", "));
        }
        std::string operator()(const std::vector<std::int64_t>& v) const {
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]) + "L";
            return out + "]";
        }
        std::string operator()(JavaRef r) const {
            if (!r) return "null";
            const auto it = self.objects_.find(r.id);
            // A released reference is named rather than refused, so the call can be logged before
            // it fails.
            return it == self.objects_.end() ? fmt::format("released#{0}", r.id) : it->second.label;
        }
    };
    return std::visit(Visitor{*this}, value);
}

std::string SimulatedAndroid::ArgsText(const JavaArgs& args) const {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + Text(args[i]);
    return out;
}

// The call is logged before the failures are tried, so one made to fail is still in Calls().
// Callers run Record before acting, which leaves a failed call without effect. The first matching
// entry decides the message.
void SimulatedAndroid::Record(const std::string& call) {
    Keep(calls_, callCount_, call);
    for (const auto& [text, message] : failures_) {
        if (call.find(text) != std::string::npos)
            throw JavaException(message.empty() ? "java.lang.RuntimeException: simulated failure of " + call : message);
    }
}

// The copy in vibrations_ serves Vibrations(); the one in out waits for Notify, since the listener
// must not be called while the mutex is held.
void SimulatedAndroid::Received(Vibration v, std::vector<Vibration>& out) {
    Keep(vibrations_, vibrationCount_, v);
    out.push_back(std::move(v));
}

// Call it without mutex_ held. The lock covers only copying the listener, so the listener may
// itself call Vibrations() or SetVibrationListener without a deadlock, and replacing it midway
// does not destroy the function that is running.
void SimulatedAndroid::Notify(const std::vector<Vibration>& vibrations) {
    if (vibrations.empty()) return;
    std::function<void(const Vibration&)> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener)
        for (const auto& v : vibrations) listener(v);
}

std::int64_t SimulatedAndroid::EffectDuration(std::int32_t effectId) const {
    switch (effectId) {
        case kEffectClick: return 20;
        case kEffectDoubleClick: return 60;
        case kEffectTick: return 10;
        case kEffectHeavyClick: return 30;
    }
    // Zero stands for an unknown effect, which is how createPredefined tells a bad id.
    return 0;
}

JavaRef SimulatedAndroid::RawFindClass(std::string_view className) {
    std::lock_guard lock(mutex_);
    // VibrationEffect exists from API level 26. A lookup skips Record, so it neither shows in
    // Calls() nor can be made to fail with FailOn.
    const bool known = className == kBuildVersion || className == JavaBridge::kPlayerClass || className == kUri ||
                       className == kIntent || (className == kVibrationEffect && config_.apiLevel >= 26);
    if (!known) throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    return Make(Kind::Class, std::string(className));
}

JavaRef SimulatedAndroid::RawNewObject(std::string_view className, const JavaArgs& args) {
    std::lock_guard lock(mutex_);
    Record(fmt::format("new {0}({1})", className, ArgsText(args)));
    if (className != kIntent) throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    auto intent = std::make_shared<IntentData>();
    // The constructors taken are (action, Uri), (action) and no arguments. A null Uri is allowed
    // and leaves the data empty; a reference to anything but a Uri throws.
    if (Takes<std::string, JavaRef>(args)) {
        intent->action = std::get<std::string>(args[0]);
        if (const JavaRef uri = std::get<JavaRef>(args[1])) {
            const Object& u = Get(uri, "new Intent");
            if (u.kind != Kind::Uri)
                throw JavaException("java.lang.IllegalArgumentException: " + u.label + " is not a Uri");
            intent->data = u.text;
        }
    } else if (Takes<std::string>(args)) {
        intent->action = std::get<std::string>(args[0]);
    } else if (!args.empty()) {
        throw JavaException(fmt::format("java.lang.NoSuchMethodError: android.content.Intent({0})", ArgsText(args)));
    }
    // The intent sits behind a shared pointer so that further references to it, as made by
    // CallIntent, see the same fields. Its number comes from a counter shared with Uris.
    return MakeObject(Object{Kind::Intent, fmt::format("intent#{0}", ++othersMade_), {}, {}, std::move(intent)});
}

JavaValue SimulatedAndroid::RawGetStatic(JavaRef cls, std::string_view field) {
    std::lock_guard lock(mutex_);
    const Object& c = Get(cls, field);
    const std::string className = c.label;
    if (c.kind != Kind::Class) throw JavaException(fmt::format("{0}: {1} is not a class", field, className));
    Record(fmt::format("{0}.{1}", className, field));
    if (className == kBuildVersion && field == "SDK_INT") return config_.apiLevel;
    if (className == JavaBridge::kPlayerClass && field == "currentActivity")
        return config_.hasActivity ? Make(Kind::Activity, "activity") : JavaRef{};
    if (className == kVibrationEffect) {
        // This one has no level test, as the class itself is only found from 26 on; the effect
        // constants need 29, and below it they end in NoSuchFieldError.
        if (field == "DEFAULT_AMPLITUDE") return config_.defaultAmplitude;
        if (config_.apiLevel >= 29) {
            if (field == "EFFECT_CLICK") return kEffectClick;
            if (field == "EFFECT_DOUBLE_CLICK") return kEffectDoubleClick;
            if (field == "EFFECT_TICK") return kEffectTick;
            if (field == "EFFECT_HEAVY_CLICK") return kEffectHeavyClick;
        }
    }
    throw JavaException(fmt::format("java.lang.NoSuchFieldError: {0}.{1}", className, field));
}

JavaValue SimulatedAndroid::RawCallStatic(JavaRef cls, std::string_view method, const JavaArgs& args) {
    std::lock_guard lock(mutex_);
    const Object& c = Get(cls, method);
    const std::string className = c.label;
    if (c.kind != Kind::Class) throw JavaException(fmt::format("{0}: {1} is not a class", method, className));
    Record(fmt::format("{0}.{1}({2})", className, method, ArgsText(args)));
    if (className == kVibrationEffect) return CallVibrationEffect(method, args);
    // Builds the text startActivity later compares: "package", "com.example.app" and a null
    // fragment give "package:com.example.app", while a fragment "x" would add "#x".
    if (className == kUri && method == "fromParts" && args.size() == 3 &&
        std::holds_alternative<std::string>(args[0]) && std::holds_alternative<std::string>(args[1])) {
        // The fragment may be null (an empty reference) or a text.
        std::string text = std::get<std::string>(args[0]) + ":" + std::get<std::string>(args[1]);
        if (const auto* fragment = std::get_if<std::string>(&args[2])) text += "#" + *fragment;
        else if (!std::holds_alternative<JavaRef>(args[2]) || std::get<JavaRef>(args[2]))
            throw JavaException(
                fmt::format("java.lang.NoSuchMethodError: android.net.Uri.fromParts({0})", ArgsText(args)));
        return MakeObject(Object{Kind::Uri, fmt::format("uri#{0}", ++othersMade_), {}, std::move(text), {}});
    }
    throw JavaException(fmt::format("java.lang.NoSuchMethodError: {0}.{1}", className, method));
}

// Checks the arguments before makeEffect runs, so a refused call neither creates an object nor
// uses up an effect number. A name with the wrong argument types falls through to the
// NoSuchMethodError at the end, as in a lookup by signature.
JavaValue SimulatedAndroid::CallVibrationEffect(std::string_view method, const JavaArgs& args) {
    // The lowest value is 1 for a one-shot and 0 in a waveform, where a step of 0 is a pause. The
    // configured default amplitude passes in both without the range test.
    auto checkAmplitude = [&](std::int32_t a, std::int32_t lowest) {
        if (a != config_.defaultAmplitude && (a < lowest || a > 255))
            throw IllegalArgument(fmt::format(
                "amplitude must either be DEFAULT_AMPLITUDE, or between {0} and 255 inclusive (amplitude={1})", lowest,
                a));
    };
    auto checkTimings = [](const std::vector<std::int64_t>& timings, std::int32_t repeat) {
        if (timings.empty()) throw IllegalArgument("timings must not be empty");
        for (const auto t : timings)
            if (t < 0) throw IllegalArgument(fmt::format("timings must all be >= 0 (timing={0})", t));
        // With three timings, -1 (no repeat) to 2 pass. The cast keeps the comparison signed:
        // against an unsigned size, -1 would turn into a huge number and be refused.
        if (repeat < -1 || repeat >= static_cast<std::int32_t>(timings.size()))
            throw IllegalArgument(fmt::format("repeat index must be within the timings or -1 (repeat={0})", repeat));
    };
    auto makeEffect = [&](Vibration v) {
        return Make(Kind::Effect, fmt::format("effect#{0}", ++effectsMade_), std::move(v));
    };

    if (method == "createOneShot" && Takes<std::int64_t, std::int32_t>(args)) {
        const auto ms = std::get<std::int64_t>(args[0]);
        const auto amplitude = std::get<std::int32_t>(args[1]);
        if (ms <= 0) throw IllegalArgument(fmt::format("timing must be positive (timing={0})", ms));
        checkAmplitude(amplitude, 1);
        // The fields are, in order, kind, duration, amplitude, timings, amplitudes, repeat and
        // effect id; -1 fills those a kind does not use.
        Vibration v{Vibration::Kind::OneShot, ms, amplitude, {}, {}, -1, -1};
        return makeEffect(std::move(v));
    }
    if (method == "createWaveform" && Takes<std::vector<std::int64_t>, std::int32_t>(args)) {
        const auto& timings = std::get<std::vector<std::int64_t>>(args[0]);
        const auto repeat = std::get<std::int32_t>(args[1]);
        checkTimings(timings, repeat);
        // The duration is one pass over the timings, pauses included: 0, 100, 50, 200 gives 350,
        // whatever the repeat.
        return makeEffect(Vibration{Vibration::Kind::Waveform, Sum(timings), -1, timings, {}, repeat, -1});
    }
    if (method == "createWaveform" && Takes<std::vector<std::int64_t>, std::vector<std::int32_t>, std::int32_t>(args)) {
        const auto& timings = std::get<std::vector<std::int64_t>>(args[0]);
        const auto& amplitudes = std::get<std::vector<std::int32_t>>(args[1]);
        const auto repeat = std::get<std::int32_t>(args[2]);
        checkTimings(timings, repeat);
        if (amplitudes.size() != timings.size())
            throw IllegalArgument("timing and amplitude arrays must be of equal length");
        for (const auto a : amplitudes) checkAmplitude(a, 0);
        return makeEffect(Vibration{Vibration::Kind::Waveform, Sum(timings), -1, timings, amplitudes, repeat, -1});
    }
    if (method == "createPredefined" && config_.apiLevel >= 29 && Takes<std::int32_t>(args)) {
        const auto id = std::get<std::int32_t>(args[0]);
        if (EffectDuration(id) == 0) throw IllegalArgument(fmt::format("unknown predefined effect (effectId={0})", id));
        return makeEffect(Vibration{Vibration::Kind::Predefined, EffectDuration(id), -1, {}, {}, -1, id});
    }
    throw JavaException(
        fmt::format("java.lang.NoSuchMethodError: {0}.{1}({2})", kVibrationEffect, method, ArgsText(args)));
}

JavaValue SimulatedAndroid::RawCall(JavaRef object, std::string_view method, const JavaArgs& args) {
    // Filled under the lock by CallVibrator and handed to Notify after the inner block has
    // released it; calling Notify inside would lock mutex_ twice.
    std::vector<Vibration> received;
    JavaValue result;
    {
        std::lock_guard lock(mutex_);
        const Object& o = Get(object, method);
        const Kind kind = o.kind;
        Record(fmt::format("{0}.{1}({2})", o.label, method, ArgsText(args)));
        switch (kind) {
            case Kind::Activity: result = CallActivity(method, args); break;
            case Kind::Intent: result = CallIntent(object, method, args); break;
            case Kind::Vibrator: result = CallVibrator(method, args, received); break;
            default: throw JavaException(fmt::format("java.lang.NoSuchMethodError: {0}.{1}", o.label, method));
        }
    }
    Notify(received);
    return result;
}

JavaValue SimulatedAndroid::CallActivity(std::string_view method, const JavaArgs& args) {
    // A service other than the vibrator comes back as null, as Android does for an unknown name.
    if (method == "getSystemService" && Takes<std::string>(args))
        return std::get<std::string>(args[0]) == "vibrator" ? Make(Kind::Vibrator, "vibrator") : JavaRef{};
    if (method == "getPackageName" && args.empty()) return config_.packageName;
    if (method == "startActivity" && Takes<JavaRef>(args)) {
        const JavaRef ref = std::get<JavaRef>(args[0]);
        if (!ref) throw JavaException("java.lang.NullPointerException: startActivity with a null intent");
        const Object& o = Get(ref, method);
        if (o.kind != Kind::Intent)
            throw JavaException("java.lang.IllegalArgumentException: " + o.label + " is not an Intent");
        const IntentData& i = *o.intent;
        // The settings page opens only for this app: with packageName com.example.app the data
        // must be exactly package:com.example.app, so another package or an added fragment is
        // answered as if no activity existed.
        const bool answered = config_.hasSettingsPage && i.action == "android.settings.APPLICATION_DETAILS_SETTINGS" &&
                              i.data == "package:" + config_.packageName;
        if (!answered)
            throw JavaException(
                fmt::format("android.content.ActivityNotFoundException: No Activity found to handle Intent "
                            "{{ act={0} dat={1} }}",
                            i.action, i.data));
        startedActivities_.push_back(
            fmt::format("{0} {1} [{2}] flags 0x{3:x}", i.action, i.data, fmt::join(i.categories, ", "), i.flags));
        return std::monostate{};
    }
    throw JavaException(
        fmt::format("java.lang.NoSuchMethodError: android.app.Activity.{0}({1})", method, ArgsText(args)));
}

JavaValue SimulatedAndroid::CallIntent(JavaRef self, std::string_view method, const JavaArgs& args) {
    Object& o = objects_.at(self.id);
    if (method == "addCategory" && Takes<std::string>(args)) {
        o.intent->categories.push_back(std::get<std::string>(args[0]));
    } else if (method == "setFlags" && Takes<std::int32_t>(args)) {
        o.intent->flags = std::get<std::int32_t>(args[0]);
    } else {
        throw JavaException(
            fmt::format("java.lang.NoSuchMethodError: android.content.Intent.{0}({1})", method, ArgsText(args)));
    }
    // Both return the intent itself: a new reference to the same object.
    Object same = o;
    // The copy shares the IntentData pointer and keeps the label, so changes show through either
    // reference, but each has its own number and needs its own release.
    return MakeObject(std::move(same));
}

JavaValue SimulatedAndroid::CallVibrator(std::string_view method, const JavaArgs& args, std::vector<Vibration>& out) {
    if (method == "hasVibrator" && args.empty()) return config_.hasVibrator;
    // False on a device without a vibrator whatever the setting says; below API level 26 the
    // method is missing and the call ends in NoSuchMethodError.
    if (method == "hasAmplitudeControl" && args.empty() && config_.apiLevel >= 26)
        return config_.hasVibrator && config_.hasAmplitudeControl;
    if (method == "cancel" && args.empty()) {
        // Without a vibrator the call succeeds but is not counted, and the listener hears nothing.
        if (config_.hasVibrator) Received(Vibration{Vibration::Kind::Cancel, 0, -1, {}, {}, -1, -1}, out);
        return std::monostate{};
    }
    if (method == "vibrate") {
        // Android ignores vibrate requests on a device without a vibrator.
        if (Takes<std::int64_t>(args)) {
            const auto ms = std::get<std::int64_t>(args[0]);
            if (config_.hasVibrator) Received(Vibration{Vibration::Kind::Legacy, ms, -1, {}, {}, -1, -1}, out);
            return std::monostate{};
        }
        if (Takes<std::vector<std::int64_t>, std::int32_t>(args)) {
            const auto& pattern = std::get<std::vector<std::int64_t>>(args[0]);
            const auto repeat = std::get<std::int32_t>(args[1]);
            // Tested before hasVibrator, so a bad index throws on a device without a vibrator too.
            // Any negative repeat passes; with a pattern of 4 entries, 3 is the last index taken.
            if (repeat >= static_cast<std::int32_t>(pattern.size()))
                throw JavaException(fmt::format("java.lang.ArrayIndexOutOfBoundsException: length={0}; index={1}",
                                                pattern.size(), repeat));
            if (config_.hasVibrator)
                Received(Vibration{Vibration::Kind::LegacyPattern, Sum(pattern), -1, pattern, {}, repeat, -1}, out);
            return std::monostate{};
        }
        if (config_.apiLevel >= 26 && Takes<JavaRef>(args)) {
            const JavaRef effect = std::get<JavaRef>(args[0]);
            if (!effect) throw JavaException("java.lang.NullPointerException: vibrate with a null effect");
            const Object& e = Get(effect, method);
            if (e.kind != Kind::Effect)
                throw JavaException(
                    fmt::format("java.lang.IllegalArgumentException: {0} is not a VibrationEffect", e.label));
            // The effect is copied, so it can be played again or released without changing what
            // was recorded.
            if (config_.hasVibrator) Received(e.effect, out);
            return std::monostate{};
        }
    }
    throw JavaException(
        fmt::format("java.lang.NoSuchMethodError: android.os.Vibrator.{0}({1})", method, ArgsText(args)));
}

void SimulatedAndroid::RawRelease(JavaRef ref) noexcept {
    std::lock_guard lock(mutex_);
    // Erasing a number that is not there does nothing, so a second release has no effect.
    objects_.erase(ref.id);
}

}  // namespace Engine
