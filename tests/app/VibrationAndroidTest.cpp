/*
 * Drives the Android vibration driver against a simulated phone and checks three things: the log
 * lines, the vibrations the phone received and the objects the driver still holds. The driver's
 * state is static, so a case needing a fresh phone calls Reset first, then OnAndroid, then starts
 * its capture. The first vibrate request after that reads the phone and, unless logging is
 * disabled, writes one initialisation line. Later requests reuse what was read, until the next
 * Reset.
 */
#include <gtest/gtest.h>

#include "app/vibration/Vibration_Android.h"
#include "engine/device/Device.h"
#include "engine/store/Log.h"

namespace {

using Engine::Device;
using Engine::LogLevel;
using Engine::SimulatedAndroid;
using Larkspur::Vibration::Vibration_Android;
using Kind = Engine::DeviceVibration::Kind;

// Puts level and text of each entry in one string, in the order written, so that comparing the
// whole list also catches a wrong level, a changed order or an extra line.
std::vector<std::string> Lines(const Engine::Log::Capture& capture) {
    std::vector<std::string> lines;
    for (const auto& e : capture.Entries())
        lines.push_back(std::string("[") + Engine::LogLevelName(e.level) + "] " + e.message);
    return lines;
}

class VibrationAndroidTest : public ::testing::Test {
protected:
    // Null until OnAndroid is called, and replaced by each further call, so a looping test looks
    // at the newest phone only.
    std::shared_ptr<SimulatedAndroid> device;

    void SetUp() override { Vibration_Android::Reset(); }
    // The order matters: Reset makes the driver let go of its vibrator and effect class, and only
    // then can the count be zero. Tests that never ask for a phone have no device to count. The
    // switch back to the desktop comes last, so that the next test starts off Android.
    void TearDown() override {
        Vibration_Android::Reset();
        if (device) {
            EXPECT_EQ(device->OutstandingObjects(), 0) << ::testing::PrintToString(device->OutstandingObjectNames());
        }
        Device::UseDesktop();
    }
    // Does not reset the driver, which would go on using what it read from an earlier phone; loops
    // call Reset themselves. Warning is the level that lets both infos and warnings through, so a
    // test that wants another level sets it after this call.
    void OnAndroid(SimulatedAndroid::Config config) {
        device = Device::UseSimulatedAndroid(std::move(config));
        Vibration_Android::LogLevel = Vibration_Android::logLevel::Warning;
    }
    // The driver holds the vibrator, and the effect class from API level 26; nothing else may stay.
    int Held() const { return device->GetConfig().apiLevel >= 26 ? 2 : 1; }
};

// Runs each amplitude on each device with a freshly initialised driver. With amplitude control,
// 300 and -7 both end as 255, and 0 becomes the device's default of 120; without it the phone gets
// 255 whatever was asked.
TEST_F(VibrationAndroidTest, OneShotMessagesAndAmplitudesAcrossDevices) {
    struct DeviceCase {
        int api;
        bool amplitudeControl;
    };
    struct AmplitudeCase {
        int requested;
        int used;     // on a device with amplitude control
        bool warned;  // on a device without it
    };
    // API 26 stands here both with and without amplitude control, so that the effect of the
    // control is seen apart from that of the API level.
    const DeviceCase devices[] = {{25, false}, {26, false}, {26, true}, {28, true}, {29, false}};
    // The device's DEFAULT_AMPLITUDE is 120 here, so that amplitude 0 shows where it comes from.
    const AmplitudeCase amplitudes[] = {{-1, 255, false},  {0, 120, true},    {80, 80, true},
                                        {255, 255, false}, {300, 255, false}, {-7, 255, false}};
    for (const auto& d : devices) {
        for (const auto& a : amplitudes) {
            SCOPED_TRACE(::testing::Message() << "API " << d.api << (d.amplitudeControl ? " with" : " without")
                                              << " amplitude control, amplitude " << a.requested);
            Vibration_Android::Reset();
            OnAndroid({.apiLevel = d.api, .hasAmplitudeControl = d.amplitudeControl, .defaultAmplitude = 120});
            Engine::Log::Capture capture;
            Vibration_Android::Vibrate(100, a.requested);

            std::vector<std::string> expected = {"[info] Vibration component initialized"};
            const auto vibrations = device->Vibrations();
            // Fatal on purpose, since the first entry is read right after it; a failure here also
            // ends the remaining cases.
            ASSERT_EQ(vibrations.size(), 1u);
            EXPECT_EQ(vibrations[0].durationMs, 100);
            // Before API 26 the message repeats the amplitude as requested, so 300 is logged as
            // 300 and not as 255. Android's older call takes a duration only, which is why no
            // amplitude is checked.
            if (d.api < 26) {
                expected.push_back(fmt::format("[info] Vibrate (100, {0}, False): Legacy called", a.requested));
                EXPECT_EQ(vibrations[0].kind, Kind::Legacy);
            } else if (d.amplitudeControl) {
                expected.push_back(fmt::format("[info] Vibrate (100, {0}, False): Effect called", a.used));
                EXPECT_EQ(vibrations[0].kind, Kind::OneShot);
                EXPECT_EQ(vibrations[0].amplitude, a.used);
            } else {
                // The table expects a warning just where the amplitude would have been something
                // other than 255: for 0 (used as 120) and for 80, but not for -1, 255, 300 or -7.
                // The warning shows the requested number, the info line after it the 255 really
                // used.
                if (a.warned)
                    expected.push_back(fmt::format(
                        "[warning] Vibrate (100, {0}, False): Device doesn't have Amplitude Control, but Amplitude was set",
                        a.requested));
                expected.emplace_back("[info] Vibrate (100, 255, False): Effect called");
                EXPECT_EQ(vibrations[0].amplitude, 255);
            }
            EXPECT_EQ(Lines(capture), expected);
            // The effect made for this vibration must already be released; only what the driver
            // keeps between requests may remain.
            EXPECT_EQ(device->OutstandingObjects(), Held());
        }
    }
}

// Amplitude 80 on a phone without amplitude control gives one line of each sort: the
// initialisation and "Effect called" as infos, and the ignored amplitude as a warning. Info drops
// the warning, Warning keeps all three lines, Disabled none.
TEST_F(VibrationAndroidTest, TheLogRuleFollowsTheDriversOwnLevel) {
    struct Case {
        Vibration_Android::logLevel level;
        int infos;
        int warnings;
    };
    for (const Case c :
         {Case{Vibration_Android::logLevel::Disabled, 0, 0}, Case{Vibration_Android::logLevel::Info, 2, 0},
          Case{Vibration_Android::logLevel::Warning, 2, 1}}) {
        Vibration_Android::Reset();
        OnAndroid({.apiLevel = 30, .hasAmplitudeControl = false});
        // Must follow OnAndroid, which sets the level to Warning.
        Vibration_Android::LogLevel = c.level;
        Engine::Log::Capture capture;
        Vibration_Android::Vibrate(100, 80);
        EXPECT_EQ(capture.Count(LogLevel::Info), c.infos);
        EXPECT_EQ(capture.Count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(device->Vibrations().size(), 1u);  // the level changes the log only
    }
}

// No phone is set up here, so the level is set by hand and the device pointer stays null. Each
// form of request is turned away with one warning and no initialisation line.
TEST_F(VibrationAndroidTest, OffAndroidTheDriverNeverInitialises) {
    Vibration_Android::LogLevel = Vibration_Android::logLevel::Warning;
    Engine::Log::Capture capture;
    Vibration_Android::Vibrate(100);
    Vibration_Android::VibratePredefined(0, true);
    std::vector<std::int32_t> amplitudes{10, 20};
    Vibration_Android::Vibrate({0, 100}, &amplitudes, -1, false);
    EXPECT_EQ(Lines(capture), (std::vector<std::string>{
                                  "[warning] Vibrate (100, -1, False): Not initialized",
                                  "[warning] VibratePredefined (0): Not initialized",
                                  "[warning] Vibrate ((0, 100), (10, 20), -1, False): Not initialized",
                              }));
    // 1 is what the driver reports before it has read a phone, and also after a failed
    // initialisation.
    EXPECT_EQ(Vibration_Android::GetApiLevel(), 1);
    EXPECT_FALSE(Vibration_Android::HasVibrator());
    EXPECT_EQ(amplitudes, (std::vector<std::int32_t>{10, 20}));
}

TEST_F(VibrationAndroidTest, OnlyAVibrateRequestInitialises) {
    OnAndroid({.apiLevel = 29});
    EXPECT_FALSE(Vibration_Android::HasVibrator());
    EXPECT_FALSE(Vibration_Android::HasAmplitudeControl());
    Vibration_Android::Cancel();
    // The two queries and Cancel must not have touched the phone at all; without a vibrate request
    // even the API level stays unread.
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(Vibration_Android::GetDefaultAmplitude(), 255);

    Vibration_Android::Vibrate(50);
    EXPECT_TRUE(Vibration_Android::HasVibrator());
    EXPECT_EQ(Vibration_Android::GetApiLevel(), 29);
    EXPECT_EQ(Vibration_Android::PredefinedEffect::EFFECT_HEAVY_CLICK, SimulatedAndroid::kEffectHeavyClick);
    EXPECT_EQ(Vibration_Android::PredefinedEffect::EFFECT_TICK, SimulatedAndroid::kEffectTick);
    // Initialised once: the second request reads nothing again.
    device->ClearCalls();
    // Reading SDK_INT is the mark of an initialisation. The calls of the first request were
    // cleared, so finding it now would mean that the driver had read the phone a second time.
    Vibration_Android::Vibrate(50);
    for (const auto& call : device->Calls()) EXPECT_EQ(call.find("SDK_INT"), std::string::npos) << call;
}

TEST_F(VibrationAndroidTest, TheDefaultAmplitudeIsKeptWithin1To255) {
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {1, 1}, {77, 77}, {255, 255}, {300, 255}};
    for (const auto& [deviceValue, stored] : cases) {
        SCOPED_TRACE(deviceValue);
        Vibration_Android::Reset();
        OnAndroid({.apiLevel = 26, .defaultAmplitude = deviceValue});
        // Sent only to make the driver initialise. Its explicit 255 does not depend on the default
        // amplitude being tested, as a request with 0 would.
        Vibration_Android::Vibrate(100, 255);
        EXPECT_EQ(Vibration_Android::GetDefaultAmplitude(), stored);
    }
}

// The driver gets its vibrator through the activity. Without one the initialisation still counts
// as done, so it is logged once and not repeated, and both requests end in a warning.
TEST_F(VibrationAndroidTest, WithoutActivityTheDriverStaysWithoutVibrator) {
    OnAndroid({.apiLevel = 30, .hasActivity = false});
    Engine::Log::Capture capture;
    Vibration_Android::Vibrate(100);
    // The activity appears on the same phone without a Reset, so the second request still finds no
    // vibrator.
    device->SetConfig({.apiLevel = 30, .hasActivity = true});
    Vibration_Android::Vibrate(100);
    EXPECT_EQ(Lines(capture), (std::vector<std::string>{
                                  "[info] Vibration component initialized",
                                  "[warning] Vibrate (100, -1, False): Device doesn't have Vibrator",
                                  "[warning] Vibrate (100, -1, False): Device doesn't have Vibrator",
                              }));
    EXPECT_TRUE(device->Vibrations().empty());
    // Zero and not Held(), because without an activity the driver keeps neither the vibrator nor
    // the effect class.
    EXPECT_EQ(device->OutstandingObjects(), 0);
}

TEST_F(VibrationAndroidTest, APhoneWithoutVibratorOnlyWarns) {
    OnAndroid({.apiLevel = 30, .hasVibrator = false});
    Engine::Log::Capture capture;
    Vibration_Android::Vibrate(100, -1, true);
    Vibration_Android::VibratePredefined(0);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Vibrate (100, -1, True): Device doesn't have Vibrator"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "VibratePredefined (0): Device doesn't have Vibrator"));
    // The first request also asked for a cancel, and that must not reach the phone either: the
    // check for a vibrator comes before both.
    for (const auto& call : device->Calls()) {
        EXPECT_EQ(call.find("vibrate("), std::string::npos) << call;
        EXPECT_EQ(call.find("cancel("), std::string::npos) << call;
    }
}

TEST_F(VibrationAndroidTest, CancelFirstWhenAsked) {
    OnAndroid({.apiLevel = 30});
    Engine::Log::Capture capture;
    Vibration_Android::Vibrate(250, -1, true);
    const auto v = device->Vibrations();
    // The phone records a cancel as an entry of its own, so one request gives two entries, the
    // cancel first. The default amplitude -1 arrives, and is logged, as 255.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].kind, Kind::Cancel);
    EXPECT_EQ(v[1].Describe(), "oneShot 250 ms at 255");
    EXPECT_EQ(Lines(capture), (std::vector<std::string>{
                                  "[info] Vibration component initialized",
                                  "[info] Cancel (): Called",
                                  "[info] Vibrate (250, 255, True): Effect called",
                              }));
}

// Makes one step of the initialisation fail at a time. Whichever it is, the caller gets the
// exception and the driver stands as before the request: nothing held, nothing logged, API level
// 1, default amplitude 255 and effect number 0.
TEST_F(VibrationAndroidTest, AFailingInitialisationIsPassedOnAndRetriedNextTime) {
    for (const char* failing : {"SDK_INT", "currentActivity", "getSystemService", "DEFAULT_AMPLITUDE", "EFFECT_TICK"}) {
        SCOPED_TRACE(failing);
        Vibration_Android::Reset();
        // The phone's default is 90 so that it differs from the driver's own 255; reading 90 at
        // the end proves that the retry took its values from the phone.
        OnAndroid({.apiLevel = 30, .defaultAmplitude = 90});
        device->FailOn(failing);
        Engine::Log::Capture capture;
        EXPECT_THROW(Vibration_Android::Vibrate(100), Engine::JavaException);
        EXPECT_EQ(device->OutstandingObjects(), 0);
        EXPECT_EQ(Vibration_Android::GetApiLevel(), 1);
        EXPECT_EQ(Vibration_Android::GetDefaultAmplitude(), 255);
        EXPECT_EQ(Vibration_Android::PredefinedEffect::EFFECT_HEAVY_CLICK, 0);
        EXPECT_FALSE(Vibration_Android::HasVibrator());
        EXPECT_TRUE(capture.Entries().empty());

        device->ClearFailures();
        // No Reset in between: a failed initialisation is not remembered as done, so the next
        // request simply starts it again.
        Vibration_Android::Vibrate(100);
        EXPECT_EQ(device->Vibrations().size(), 1u);
        EXPECT_EQ(Vibration_Android::GetDefaultAmplitude(), 90);
    }
}

TEST_F(VibrationAndroidTest, AFailingVibrationReleasesItsEffectAndChangesNothing) {
    for (const char* failing : {"createOneShot", "vibrator.vibrate(", "hasAmplitudeControl", "hasVibrator"}) {
        SCOPED_TRACE(failing);
        Vibration_Android::Reset();
        OnAndroid({.apiLevel = 30});
        // Initialises while all still works, so that the failure set next strikes the vibration
        // itself and the driver keeps its vibrator and effect class.
        Vibration_Android::Vibrate(10);
        device->FailOn(failing);
        Engine::Log::Capture capture;
        EXPECT_THROW(Vibration_Android::Vibrate(100), Engine::JavaException);
        // The message is written only after the phone has accepted the call, so a failure leaves
        // none.
        EXPECT_FALSE(capture.Contains("Effect called"));
        EXPECT_EQ(device->OutstandingObjects(), Held());
        device->ClearFailures();
        Vibration_Android::Vibrate(100);
        // The last entry is looked at because the 10 ms vibration from the start is still in the
        // list.
        EXPECT_EQ(device->Vibrations().back().Describe(), "oneShot 100 ms at 255");
    }
}

// Amplitudes are clamped to 1 to 255 in the caller's own vector, so {0, 300, 128} is {1, 255, 128}
// after the call. Here 0 becomes 1, unlike a one-shot, where it means the device's default.
TEST_F(VibrationAndroidTest, WaveformAmplitudesAreClampedOrDropped) {
    OnAndroid({.apiLevel = 30});
    Engine::Log::Capture capture;
    std::vector<std::int32_t> amplitudes{0, 300, 128};
    Vibration_Android::Vibrate({0, 100, 50}, &amplitudes, 1, false);
    EXPECT_EQ(amplitudes, (std::vector<std::int32_t>{1, 255, 128}));
    EXPECT_EQ(device->Vibrations().back().Describe(), "waveform [0, 100, 50] ms at [1, 255, 128] repeat 1");

    // Two amplitudes for three pattern entries: the lengths are compared before any clamping, so
    // the vector keeps its 300 and the pattern is played without amplitudes.
    std::vector<std::int32_t> tooFew{0, 300};
    Vibration_Android::Vibrate({0, 100, 50}, &tooFew);
    EXPECT_EQ(tooFew, (std::vector<std::int32_t>{0, 300}));
    EXPECT_EQ(device->Vibrations().back().Describe(), "waveform [0, 100, 50] ms repeat -1");

    // A null pointer means that no amplitudes were given, which is logged as (null) and brings no
    // warning.
    Vibration_Android::Vibrate({0, 100}, nullptr, -1, true);
    EXPECT_EQ(Lines(capture),
              (std::vector<std::string>{
                  "[info] Vibration component initialized",
                  "[info] Vibrate ((0, 100, 50), (1, 255, 128), 1, False): Effect with amplitudes called",
                  // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one log line written in two pieces
                  "[warning] Vibrate ((0, 100, 50), (0, 300), -1, False): Length of Amplitudes array is not equal to "
                  "Pattern array. Amplitudes will be ignored.",
                  "[info] Vibrate ((0, 100, 50), (null), -1, False): Effect called",
                  "[info] Cancel (): Called",
                  "[info] Vibrate ((0, 100), (null), -1, True): Effect called",
              }));
    EXPECT_EQ(device->OutstandingObjects(), Held());
}

// At API 25 the old pattern call is used even though the phone claims amplitude control. In both
// cases 0 has already become 1 when the first message is written, though no amplitude reaches the
// phone.
TEST_F(VibrationAndroidTest, WaveformOnOlderDevices) {
    struct Case {
        int api;
        bool amplitudeControl;
        std::vector<std::string> lines;
        std::string received;
    };
    const Case cases[] = {
        {25,
         true,
         {"[info] Vibrate ((0, 100), (1, 200), -1, False): Legacy called"},
         "legacy pattern [0, 100] ms repeat -1"},
        {26,
         false,
         {"[warning] Vibrate ((0, 100), (1, 200), -1, False): Device doesn't have Amplitude Control, but Amplitudes was set",
          "[info] Vibrate ((0, 100), (null), -1, False): Effect called"},
         "waveform [0, 100] ms repeat -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        Vibration_Android::Reset();
        OnAndroid({.apiLevel = c.api, .hasAmplitudeControl = c.amplitudeControl});
        std::vector<std::int32_t> amplitudes{0, 200};
        Engine::Log::Capture capture;
        Vibration_Android::Vibrate({0, 100}, &amplitudes);
        auto lines = Lines(capture);
        // The capture began before the first request after a Reset, so its first line is the
        // initialisation.
        lines.erase(lines.begin());  // the initialisation line
        EXPECT_EQ(lines, c.lines);
        ASSERT_EQ(device->Vibrations().size(), 1u);
        EXPECT_EQ(device->Vibrations()[0].Describe(), c.received);
    }
}

TEST_F(VibrationAndroidTest, PredefinedEffectsNeedApiLevel29AndElseCancelNothing) {
    OnAndroid({.apiLevel = 29});
    Vibration_Android::Vibrate(10);
    Engine::Log::Capture capture;
    Vibration_Android::VibratePredefined(Vibration_Android::PredefinedEffect::EFFECT_DOUBLE_CLICK, true);
    const auto v = device->Vibrations();
    // The 10 ms vibration that initialised the driver comes first, then the cancel, then the
    // predefined effect.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].kind, Kind::Cancel);
    EXPECT_EQ(v[2].Describe(), "predefined 1");
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "VibratePredefined (1): Predefined effect called"));
    EXPECT_EQ(device->OutstandingObjects(), Held());

    Vibration_Android::Reset();
    OnAndroid({.apiLevel = 28});
    Vibration_Android::Vibrate(10);
    capture.Clear();
    device->ClearCalls();
    Vibration_Android::VibratePredefined(0, true);
    EXPECT_EQ(Lines(capture),
              (std::vector<std::string>{
                  "[warning] VibratePredefined (0): Device doesn't support Predefined Effects (Api Level >= 29)"}));
    // The one entry is the 10 ms vibration. The API level is checked before the requested cancel,
    // so an unsupported effect does not stop a vibration already running.
    EXPECT_EQ(device->Vibrations().size(), 1u);
    for (const auto& call : device->Calls()) {
        EXPECT_EQ(call.find("cancel"), std::string::npos) << call;
        EXPECT_EQ(call.find("createPredefined"), std::string::npos) << call;
    }
}

// The text is split at commas and spaces and tabs around a piece are ignored. A piece that is
// missing, negative, not a whole number or above 2147483647 becomes 0 and is not skipped: "1,,2,"
// gives 1, 0, 2, 0. Android reads a pattern as pauses and vibrations in turn, so leaving a piece
// out would swap the two for all that follow.
TEST_F(VibrationAndroidTest, ParsePattern) {
    using P = std::vector<std::int64_t>;
    const std::pair<std::optional<std::string_view>, P> cases[] = {
        {std::nullopt, P{}},
        {"", P{0}},
        {"0, 100 ,x,-5", P{0, 100, 0, 0}},
        {"  50,100  ", P{50, 100}},
        {"1,,2,", P{1, 0, 2, 0}},
        {"+7, 2147483647, 2147483648, 1.5, 12abc", P{7, 2147483647, 0, 0, 0}},
        {"+-3, -0, \t9\t", P{0, 0, 9}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text ? std::string(*text) : "no text");
        EXPECT_EQ(Vibration_Android::ParsePattern(text), expected);
    }
}

}  // namespace
