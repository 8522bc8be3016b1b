/*
 * Exercises a simulated Android device whose Java side is reached through handles, with classes,
 * methods and fields named by strings. A device is created from options such as its API level;
 * code then asks it for the activity or a class and makes further calls through the JavaObject
 * handles it gets back. The device records those calls, the vibrations they cause and the
 * activities they start, and reports a refused call as a JavaException. Ownership runs through the
 * tests as well: an object counts as outstanding until its handle is released, assigned over or
 * destroyed.
 */
#include <gtest/gtest.h>

#include "engine/device/SimulatedAndroid.h"

namespace {

using Engine::JavaArgs;
using Engine::JavaException;
using Engine::JavaObject;
using Engine::SimulatedAndroid;
using Vib = Engine::DeviceVibration;

// Obtains the vibrator the way an app does: the activity, then its system service.
JavaObject Vibrator(SimulatedAndroid& device) {
    // The activity handle is released on return, so only the vibrator stays outstanding. Getting
    // it adds two entries to the recorded calls: currentActivity and getSystemService.
    JavaObject activity = device.CurrentActivity();
    return activity.CallObject("getSystemService", {std::string("vibrator")});
}

TEST(SimulatedAndroid, RecordsCallsAndReportsWhatTheVibratorReceives) {
    auto device = SimulatedAndroid::Create({.apiLevel = 30});
    std::vector<std::string> heard;
    // The listener hears of vibrations as they happen, cancel included, so its list can be
    // compared with the stored one at the end.
    device->SetVibrationListener([&](const Vib& v) { heard.push_back(v.Describe()); });
    {
        // The handles live in this inner block so that the count after it can show that all were
        // released.
        JavaObject version = device->FindClass("android.os.Build$VERSION");
        EXPECT_EQ(version.GetStaticInt("SDK_INT"), 30);
        JavaObject vibrator = Vibrator(*device);
        EXPECT_TRUE(vibrator.CallBool("hasVibrator"));
        JavaObject effects = device->FindClass("android.os.VibrationEffect");
        // The C++ type of an argument selects the Java type: an int64_t goes over as a long and is
        // recorded as 100L, a plain int as 255.
        JavaObject oneShot = effects.CallStaticObject("createOneShot", {std::int64_t{100}, 255});
        vibrator.CallVoid("vibrate", {oneShot.Ref()});
        vibrator.CallVoid("vibrate", {std::vector<std::int64_t>{0, 40, 20}, -1});
        vibrator.CallVoid("cancel");
        EXPECT_GT(device->OutstandingObjects(), 0);
    }
    EXPECT_EQ(device->OutstandingObjects(), 0);
    // FindClass leaves no entry of its own, while reading a static field does. Creating the effect
    // is a call but not a vibration, so eight calls go with three vibrations.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{
                                   "android.os.Build$VERSION.SDK_INT",
                                   "org.larkspur.engine.Player.currentActivity",
                                   "activity.getSystemService(\"vibrator\")",
                                   "vibrator.hasVibrator()",
                                   "android.os.VibrationEffect.createOneShot(100L, 255)",
                                   "vibrator.vibrate(effect#1)",
                                   "vibrator.vibrate([0L, 40L, 20L], -1)",
                                   "vibrator.cancel()",
                               }));
    const auto v = device->Vibrations();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].kind, Vib::Kind::OneShot);
    EXPECT_EQ(v[0].durationMs, 100);
    EXPECT_EQ(v[0].amplitude, 255);
    EXPECT_EQ(v[1].kind, Vib::Kind::LegacyPattern);
    // The duration of a pattern is the sum of its steps: 0 + 40 + 20 = 60.
    EXPECT_EQ(v[1].durationMs, 60);
    EXPECT_EQ(v[2].kind, Vib::Kind::Cancel);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"oneShot 100 ms at 255", "legacy pattern [0, 40, 20] ms repeat -1", "cancel"}));
}

// The browser's vibrator is this stand-in for a whole session: what it keeps stays bounded while
// the counts go on, and the last call and vibration are always there.
TEST(SimulatedAndroid, KeepsOnlyTheLastCallsAndVibrationsButCountsThemAll) {
    auto device = SimulatedAndroid::Create({.apiLevel = 24});
    JavaObject vibrator = Vibrator(*device);
    // Drops the entries made while obtaining the vibrator, so that the i-th recorded call is the
    // one with duration i.
    device->ClearCalls();
    // With 250 calls more than are kept, the first 250 fall out and the oldest one left is number
    // 251. Using i as the duration makes each entry recognisable.
    const std::size_t made = SimulatedAndroid::kKept + 250;
    for (std::size_t i = 1; i <= made; ++i) vibrator.CallVoid("vibrate", {static_cast<std::int64_t>(i)});
    const auto calls = device->Calls();
    ASSERT_EQ(calls.size(), SimulatedAndroid::kKept);
    EXPECT_EQ(device->CallCount(), made);
    EXPECT_EQ(calls.front(), "vibrator.vibrate(251L)");
    EXPECT_EQ(calls.back(), "vibrator.vibrate(" + std::to_string(made) + "L)");
    const auto v = device->Vibrations();
    ASSERT_EQ(v.size(), SimulatedAndroid::kKept);
    EXPECT_EQ(device->VibrationCount(), made);
    EXPECT_EQ(v.front().durationMs, 251);
    EXPECT_EQ(v.back().durationMs, static_cast<std::int64_t>(made));
    device->ClearCalls();
    device->ClearVibrations();
    // Clearing resets the running totals too, not just the kept entries.
    EXPECT_EQ(device->CallCount(), 0u);
    EXPECT_EQ(device->VibrationCount(), 0u);
    vibrator.CallVoid("cancel");
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"vibrator.cancel()"}));
    EXPECT_EQ(device->VibrationCount(), 1u);
}

TEST(SimulatedAndroid, OffersOnlyWhatItsApiLevelHas) {
    struct Case {
        int api;
        bool effects;     // VibrationEffect and vibrate(effect), from 26
        bool predefined;  // EFFECT_* and createPredefined, from 29
    };
    // The levels sit on both sides of each boundary: 25 and 26 for effects, 28 and 29 for
    // predefined ones.
    for (const Case c : {Case{25, false, false}, Case{26, true, false}, Case{28, true, false}, Case{29, true, true}}) {
        SCOPED_TRACE(c.api);
        auto device = SimulatedAndroid::Create({.apiLevel = c.api});
        JavaObject vibrator = Vibrator(*device);
        vibrator.CallVoid("vibrate", {std::int64_t{10}});  // the legacy call exists everywhere
        if (!c.effects) {
            // Below 26 the class lookup itself throws, so the rest of the loop body, which needs
            // that class, is skipped.
            EXPECT_THROW(device->FindClass("android.os.VibrationEffect"), JavaException);
            EXPECT_THROW(vibrator.CallBool("hasAmplitudeControl"), JavaException);
            continue;
        }
        JavaObject effects = device->FindClass("android.os.VibrationEffect");
        EXPECT_EQ(effects.GetStaticInt("DEFAULT_AMPLITUDE"), -1);
        if (c.predefined) {
            EXPECT_EQ(effects.GetStaticInt("EFFECT_HEAVY_CLICK"), SimulatedAndroid::kEffectHeavyClick);
            JavaObject e = effects.CallStaticObject("createPredefined", {effects.GetStaticInt("EFFECT_TICK")});
            vibrator.CallVoid("vibrate", {e.Ref()});
            // The legacy call above has already recorded a vibration, so the predefined effect is
            // the last entry and not the first.
            EXPECT_EQ(device->Vibrations().back().kind, Vib::Kind::Predefined);
        } else {
            // From 26 to 28 the class is found, but its later members are not: both the constant
            // and the method throw.
            EXPECT_THROW(effects.GetStaticInt("EFFECT_CLICK"), JavaException);
            EXPECT_THROW(effects.CallStaticObject("createPredefined", {0}), JavaException);
        }
    }
}

TEST(SimulatedAndroid, RejectsArgumentsAndroidRejects) {
    // The API level is left at its default, which must be one that has VibrationEffect for the
    // lookup below to succeed.
    auto device = SimulatedAndroid::Create({.defaultAmplitude = -1});
    JavaObject effects = device->FindClass("android.os.VibrationEffect");
    // Each row has one bad argument. Amplitudes run from 1 to 255, with -1 for the default, and
    // the last row fails on type alone: 100 is an int where Java expects a long.
    const std::vector<std::pair<const char*, JavaArgs>> oneShots = {
        {"amplitude 0", {std::int64_t{100}, 0}},
        {"amplitude 256", {std::int64_t{100}, 256}},
        {"no duration", {std::int64_t{0}, 255}},
        {"an int for the long", {100, 255}},
    };
    for (const auto& [what, args] : oneShots) {
        SCOPED_TRACE(what);
        EXPECT_THROW(effects.CallStaticObject("createOneShot", args), JavaException);
    }
    // DEFAULT_AMPLITUDE itself is accepted.
    EXPECT_TRUE(effects.CallStaticObject("createOneShot", {std::int64_t{100}, -1}));
    // Timings and amplitudes must pair up; here two timings come with one amplitude.
    EXPECT_THROW(effects.CallStaticObject("createWaveform",
                                          {std::vector<std::int64_t>{10, 20}, std::vector<std::int32_t>{1}, -1}),
                 JavaException);
    // The repeat index must lie inside the pattern or be -1 for no repeat. Two timings allow 0 and
    // 1, so 2 is refused.
    EXPECT_THROW(effects.CallStaticObject("createWaveform", {std::vector<std::int64_t>{10, 20}, 2}), JavaException);
    JavaObject vibrator = Vibrator(*device);
    // The legacy pattern call checks its index too: a pattern of one step allows only 0 or -1.
    EXPECT_THROW(vibrator.CallVoid("vibrate", {std::vector<std::int64_t>{10}, 1}), JavaException);
    EXPECT_TRUE(device->Vibrations().empty());
    // These two handles would otherwise live until the test ends. Once they are released, a count
    // of 0 shows that neither the refused calls nor the accepted effect left an object behind.
    effects.Release();
    vibrator.Release();
    EXPECT_EQ(device->OutstandingObjects(), 0) << ::testing::PrintToString(device->OutstandingObjectNames());
}

TEST(SimulatedAndroid, ADeviceWithoutVibratorOrActivity) {
    auto device = SimulatedAndroid::Create({.hasVibrator = false});
    // The service is still handed out on a device without a vibrator. It answers false to both
    // questions and accepts vibrate without an error, but no vibration is recorded.
    JavaObject vibrator = Vibrator(*device);
    EXPECT_FALSE(vibrator.CallBool("hasVibrator"));
    EXPECT_FALSE(vibrator.CallBool("hasAmplitudeControl"));
    vibrator.CallVoid("vibrate", {std::int64_t{100}});
    EXPECT_TRUE(device->Vibrations().empty());

    auto bare = SimulatedAndroid::Create({.hasActivity = false});
    JavaObject activity = bare->CurrentActivity();
    // A missing activity comes back as an empty handle, not as an exception; the exception comes
    // with the first call made through it.
    EXPECT_FALSE(activity);
    EXPECT_THROW(activity.CallObject("getSystemService", {std::string("vibrator")}), JavaException);
}

TEST(SimulatedAndroid, AFailingCallThrowsAndItsObjectsAreStillReleased) {
    auto device = SimulatedAndroid::Create();
    // The failure is keyed by method name, its text becomes the exception's what(), and it is
    // lifted by ClearFailures.
    device->FailOn("createOneShot", "java.lang.IllegalStateException: busy");
    try {
        JavaObject effects = device->FindClass("android.os.VibrationEffect");
        effects.CallStaticObject("createOneShot", {std::int64_t{100}, 255});
        FAIL() << "the call should have thrown";
    } catch (const JavaException& ex) {
        EXPECT_STREQ(ex.what(), "java.lang.IllegalStateException: busy");
    }
    // Unwinding destroyed the class handle before the catch block ran, so nothing is outstanding
    // although the call failed halfway.
    EXPECT_EQ(device->OutstandingObjects(), 0);
    device->ClearFailures();
    JavaObject effects = device->FindClass("android.os.VibrationEffect");
    EXPECT_TRUE(effects.CallStaticObject("createOneShot", {std::int64_t{100}, 255}));
}

TEST(SimulatedAndroid, HandlesReleaseOnceAndOutliveTheirBridgeHarmlessly) {
    auto device = SimulatedAndroid::Create();
    JavaObject a = device->FindClass("android.os.Build$VERSION");
    JavaObject b = std::move(a);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from handle is what is tested
    // The move hands over the one object without adding another, so the count is 1 and not 2.
    EXPECT_EQ(device->OutstandingObjects(), 1);
    b = device->FindClass("android.os.VibrationEffect");  // the first is released on assignment
    EXPECT_EQ(device->OutstandingObjects(), 1);
    // Asking for a plain result from a call that gives an object does not leak the object.
    JavaObject activity = device->CurrentActivity();
    // The object this call produces is released before the exception leaves, so the count below is
    // 2: b and the activity.
    EXPECT_THROW(activity.Call("getSystemService", {std::string("vibrator")}), JavaException);
    EXPECT_EQ(device->OutstandingObjects(), 2);

    // Both b and the activity outlive the device. Calls through such a handle throw, while
    // releasing or destroying it does nothing.
    device.reset();
    EXPECT_THROW(b.GetStaticInt("DEFAULT_AMPLITUDE"), JavaException);
    b.Release();  // nothing to release into: no crash
}

// The app's page in the system settings, opened the way an app does it.
void OpenAppSettings(SimulatedAndroid& device) {
    JavaObject activity = device.CurrentActivity();
    const std::string package = activity.CallString("getPackageName");
    JavaObject uriClass = device.FindClass("android.net.Uri");
    // The parts are the scheme, the package name and a fragment. The empty JavaRef passes Java's
    // null for the fragment, which gives a URI such as package:org.example.chart.
    JavaObject uri = uriClass.CallStaticObject("fromParts", {std::string("package"), package, Engine::JavaRef{}});
    JavaObject intent = device.NewObject("android.content.Intent",
                                         {std::string("android.settings.APPLICATION_DETAILS_SETTINGS"), uri.Ref()});
    // In Java addCategory and setFlags return the intent itself, hence CallObject. The returned
    // handles are temporaries, released at the end of their statements.
    intent.CallObject("addCategory", {std::string("android.intent.category.DEFAULT")});
    intent.CallObject("setFlags", {0x10000000});
    activity.CallVoid("startActivity", {intent.Ref()});
}

TEST(SimulatedAndroid, OpensTheAppsSettingsPageWhenThePhoneHasOne) {
    auto device = SimulatedAndroid::Create({.packageName = "org.example.chart"});
    OpenAppSettings(*device);
    EXPECT_EQ(device->StartedActivities(),
              std::vector<std::string>{"android.settings.APPLICATION_DETAILS_SETTINGS package:org.example.chart "
                                       "[android.intent.category.DEFAULT] flags 0x10000000"});
    EXPECT_EQ(device->OutstandingObjects(), 0);

    auto without = SimulatedAndroid::Create({.hasSettingsPage = false});
    try {
        OpenAppSettings(*without);
        FAIL() << "no activity answers the intent";
    } catch (const JavaException& ex) {
        // Only the exception's class name at the start is checked; the message after it may vary.
        EXPECT_EQ(std::string(ex.what()).rfind("android.content.ActivityNotFoundException", 0), 0u) << ex.what();
    }
    EXPECT_TRUE(without->StartedActivities().empty());
    // The exception comes from startActivity while the activity, the Uri class, the uri and the
    // intent are all held, and unwinding releases the four.
    EXPECT_EQ(without->OutstandingObjects(), 0);
}

}  // namespace
