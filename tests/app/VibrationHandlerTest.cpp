/*
 * Runs the vibration component in a small runtime and checks which requests reach the phone, for
 * how long, and what is logged. A request passes the stored setting, as the handler last read it,
 * and the switch of its own strength before it goes to the driver. The phone and any settings for
 * the handler must be in place before the runtime starts, because the handler is built then. Tests
 * reach it through its static Instance, which changes with the scene.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/vibration/VibrationHandler.h"
#include "engine/core/Runtime.h"
#include "engine/device/NotificationScheduler.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Runtime;
using Engine::Settings;
using Larkspur::Vibration::VibrationHandler;
using Larkspur::Vibration::VibrationStrength;

class VibrationHandlerTest : public FeedbackTest::FeedbackFixture {
protected:
    Runtime rt;
    // Runs on each handler while its scene is being built, so it has to be set before rt.Start.
    // Left empty, the handler keeps its own durations, such as 100 ms for standard and 250 ms for
    // long.
    std::function<void(VibrationHandler&)> configure;

    void SetUp() override {
        FeedbackFixture::SetUp();
        // The two scenes get the indexes 0 and 1, each with its own handler, so that a test can
        // see one handler replaced by another. A scene added later by a test is number 2.
        for (const char* name : {"Start", "Main"}) {
            rt.sceneManager().AddScene(name, [this](Engine::Scene& s) {
                auto& h = s.CreateObject("Vibration").AddComponent<VibrationHandler>();
                if (configure) configure(h);
            });
        }
    }
    std::vector<std::int64_t> Durations() const {
        std::vector<std::int64_t> out;
        for (const auto& v : phone->Vibrations()) out.push_back(v.durationMs);
        return out;
    }
};

TEST_F(VibrationHandlerTest, EachStrengthVibratesItsDurationOnlyWhenItsSwitchIsOn) {
    // The member pointers let one loop body use the direct call and the switch of any strength.
    struct Case {
        VibrationStrength strength;
        void (VibrationHandler::*direct)();
        bool VibrationHandler::*gate;
        std::int64_t ms;
        const char* message;
    };
    const Case cases[] = {
        {VibrationStrength::Standard, &VibrationHandler::VibrateStandard, &VibrationHandler::canVibrateStandard, 120,
         "Standard vibration triggered"},
        {VibrationStrength::Long, &VibrationHandler::VibrateLong, &VibrationHandler::canVibrateLong, 300,
         "Long vibration triggered"},
        {VibrationStrength::Short, &VibrationHandler::VibrateShort, &VibrationHandler::canVibrateShort, 40,
         "Short vibration triggered"},
    };
    OnPhone();
    // The three durations differ from each other, so a strength that used another's duration would
    // show.
    configure = [](VibrationHandler& h) {
        h.standardStrength = 120;
        h.longStrength = 300;
        h.shortStrength = 40;
    };
    rt.Start(0);
    auto& h = *VibrationHandler::Instance;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (bool on : {true, false}) {
            h.*c.gate = on;
            phone->ClearVibrations();
            Log::Capture capture;
            // Asks twice, by strength and by the direct call, so 120 ms must arrive as {120, 120},
            // with one switch governing both ways.
            h.Vibrate(c.strength);
            (h.*c.direct)();
            if (on) {
                EXPECT_EQ(Durations(), (std::vector<std::int64_t>{c.ms, c.ms}));
                // The driver's default amplitude: full strength on this phone.
                EXPECT_EQ(phone->Vibrations()[0].amplitude, 255);
                EXPECT_EQ(capture.Count(LogLevel::Info), 2);
                EXPECT_TRUE(capture.Contains(LogLevel::Info, c.message));
            } else {
                EXPECT_TRUE(phone->Vibrations().empty());
                // With the switch off the request ends before the message, so the log stays empty
                // too.
                EXPECT_TRUE(capture.Entries().empty()) << capture.Text();
            }
            h.*c.gate = true;
        }
    }
}

// The field canVibrate is a copy taken when the handler starts and on the toggle event, while
// CanVibrate() reads the setting anew. After 0 is stored the two disagree until the event is
// raised.
TEST_F(VibrationHandlerTest, TheStoredSettingIsReadByEachScenesHandlerAndOnEveryToggle) {
    OnPhone();
    rt.Start(0);
    EXPECT_TRUE(VibrationHandler::Instance->canVibrate);
    EXPECT_TRUE(VibrationHandler::Instance->CanVibrate());

    Settings::SetInt("can_vibrate", 0);
    // Not re-read until the toggle says so.
    EXPECT_TRUE(VibrationHandler::Instance->canVibrate);
    EXPECT_FALSE(VibrationHandler::Instance->CanVibrate());
    VibrationHandler::OnVibrationToggle.Raise();
    EXPECT_FALSE(VibrationHandler::Instance->canVibrate);
    // These two requests must stay silent; the check that the phone is still quiet comes after the
    // scene change and covers them too.
    VibrationHandler::Instance->VibrateLong();
    VibrationHandler::Instance->Vibrate(VibrationStrength::Short);

    // The new scene's handler takes the stored 0 by itself, without a toggle.
    rt.LoadScene(1);
    ASSERT_TRUE(VibrationHandler::Instance);
    EXPECT_FALSE(VibrationHandler::Instance->canVibrate);
    VibrationHandler::Instance->VibrateStandard();
    EXPECT_TRUE(phone->Vibrations().empty());

    Settings::SetInt("can_vibrate", 1);
    VibrationHandler::OnVibrationToggle.Raise();
    VibrationHandler::Instance->VibrateStandard();
    // A single entry of 100 ms shows that none of the earlier requests got through late.
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{100});
    // Only the live scene's handler listens.
    EXPECT_EQ(VibrationHandler::OnVibrationToggle.Count(), 1u);
}

TEST_F(VibrationHandlerTest, ASecondHandlerInTheSceneDestroysItself) {
    rt.sceneManager().AddScene("Twice", [](Engine::Scene& s) {
        // The second handler is marked with a duration of 1, so finding 250 in Instance at the end
        // proves that the first one stayed.
        s.CreateObject("Vibration").AddComponent<VibrationHandler>();
        s.CreateObject("Vibration (1)").AddComponent<VibrationHandler>().longStrength = 1;
    });
    Log::Capture capture;
    rt.Start(2);
    rt.Frame();
    EXPECT_TRUE(capture.Contains(
        LogLevel::Info, "Found more than 1 instance of Vibration (1) in the scene. Destroying the newest one."));
    EXPECT_EQ(rt.activeScene()->FindRoot("Vibration (1)"), nullptr);
    EXPECT_EQ(VibrationHandler::Instance->longStrength, 250);
}

TEST_F(VibrationHandlerTest, WithoutAVibratorNothingFailsAndTheMessageIsStillWritten) {
    // The message tells only that the handler let the request through, not that anything vibrated.
    rt.Start(0);  // a plain desktop
    Log::Capture capture;
    EXPECT_NO_THROW(VibrationHandler::Instance->VibrateLong());
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Long vibration triggered"));
}

TEST_F(VibrationHandlerTest, ADriverFailureReachesTheCallerBeforeTheMessage) {
    OnPhone().FailOn("createOneShot", "vibrator broke");
    rt.Start(0);
    Log::Capture capture;
    // The driver is called before the message is written, so its exception leaves the handler with
    // nothing logged.
    EXPECT_ANY_THROW(VibrationHandler::Instance->VibrateShort());
    EXPECT_FALSE(capture.Contains("Short vibration triggered"));
}

}  // namespace

namespace {

// In a browser the app has no reminders (as on the desktop) but its vibrations reach the
// vibrator behind the Android interface, which the page hands to navigator.vibrate.
TEST_F(VibrationHandlerTest, InABrowserTheVibratorIsReachedAndRemindersAreNotAvailable) {
    Engine::SimulatedAndroid::Config config;
    // navigator.vibrate takes durations only, so the phone behind the page is given no amplitude
    // control.
    config.hasAmplitudeControl = false;
    phone = Engine::SimulatedAndroid::Create(config);
    Engine::Device::UseBrowser(phone);
    // Makes the driver read this phone at the next request instead of relying on anything it
    // learnt before.
    Larkspur::Vibration::Vibration_Android::Reset();
    EXPECT_EQ(Engine::Device::Current(), Engine::Platform::Browser);
    EXPECT_FALSE(Engine::Device::IsAndroid());
    EXPECT_EQ(Engine::Device::Name(), "browser");
    EXPECT_EQ(Engine::NotificationScheduler::Current(), nullptr);
    configure = [](VibrationHandler& h) { h.standardStrength = 120; };
    rt.Start(0);
    VibrationHandler::Instance->Vibrate(VibrationStrength::Standard);
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{120});
}

}  // namespace
