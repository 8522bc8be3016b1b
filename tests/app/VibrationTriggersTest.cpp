#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/feedback/HoldButton.h"
#include "app/vibration/VibrateOnClick.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Object;
using FeedbackTest::Build;
using Larkspur::HoldButton;
using Larkspur::Audio::AppClips;
using Larkspur::Vibration::VibrateOnClick;
using Larkspur::Vibration::VibrationStrength;

// A start scene with the shared source, the managers, a long-press button and a button that
// vibrates, on the simulated phone.
class VibrationTriggersTest : public FeedbackTest::FeedbackFixture {
protected:
    Engine::Runtime rt;
    Engine::EventSystem& events = rt.AddSystem<Engine::EventSystem>(rt);
    HoldButton* hold = nullptr;
    VibrateOnClick* vibrating = nullptr;
    int longPresses = 0;

    void SetUp() override {
        FeedbackFixture::SetUp();
        OnPhone();
        rt.sceneManager().AddScene("Start", [this](Engine::Scene& s) {
            Build::SharedSource(s);
            Build::Managers(s);
            auto& canvas = Build::Canvas(s);
            hold = &Build::Box(canvas, "DeleteButton", 100, 300).AddComponent<HoldButton>();
            hold->OnLongPress.Subscribe([this] { ++longPresses; });
            auto& b = Build::Box(canvas, "ChartButton", 300, 300);
            b.AddComponent<Engine::Button>();
            vibrating = &b.AddComponent<VibrateOnClick>();
            vibrating->strength = VibrationStrength::Long;
        });
        rt.Start();
        rt.Frame();
    }
    Engine::Vector2 Centre(const Object& o) const { return events.ScreenCenter(o); }
    std::vector<std::int64_t> Durations() const {
        std::vector<std::int64_t> out;
        for (const auto& v : phone->Vibrations()) out.push_back(v.durationMs);
        return out;
    }
    // Presses the long-press button, holds it for the time given while watching it rock, and
    // releases it; returns the largest tilt seen.
    float PressFor(double seconds) {
        const auto at = Centre(hold->object());
        events.PointerDown(at);
        float tilt = 0;
        const double until = rt.time().time + seconds;
        while (rt.time().time + 1e-9 < until) {
            rt.Frame();
            const float angle = hold->object().rect.localRotation;
            tilt = std::max(tilt, std::abs(angle));
            if (hold->pointerDown) {
                EXPECT_NEAR(angle, std::sin(rt.time().time * hold->wiggleSpeed), 1e-4);
            }
        }
        events.PointerUp(at);
        rt.Frame();
        return tilt;
    }
};

TEST_F(VibrationTriggersTest, AHoldReleasedEarlyBuzzesOnceAndLeavesNoTrace) {
    Log::Capture capture;
    const float tilt = PressFor(0.9);
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{50});
    EXPECT_GT(tilt, 0.5f);
    EXPECT_LE(tilt, 1.0f);
    EXPECT_EQ(longPresses, 0);
    EXPECT_FLOAT_EQ(hold->object().rect.localRotation, 0);
    EXPECT_FALSE(hold->pointerDown);
    EXPECT_FLOAT_EQ(hold->pointerDownTimer, 0);
    EXPECT_TRUE(hold->canVibrate);
    EXPECT_TRUE(Engine::AudioSystem::Of(rt).log().empty());
    EXPECT_FALSE(capture.Contains("Long press triggered"));
}

TEST_F(VibrationTriggersTest, AFullHoldFiresBuzzesAgainAndGivesTheWarningClick) {
    for (bool override : {true, false}) {
        SCOPED_TRACE(override ? "vibrating" : "silenced in the scene");
        hold->canVibrateOverride = override;
        phone->ClearVibrations();
        Engine::AudioSystem::Of(rt).Clear();
        longPresses = 0;
        Log::Capture capture;
        // The frame times add up in floats, so the hold time is reached in the frame just after 1 s.
        const float tilt = PressFor(1.05);
        EXPECT_EQ(longPresses, 1);
        EXPECT_EQ(Durations(), override ? (std::vector<std::int64_t>{50, 50}) : std::vector<std::int64_t>{});
        EXPECT_GT(tilt, 0.5f);
        EXPECT_EQ(Engine::AudioSystem::Of(rt).PlayedClips(), std::vector<std::string>{AppClips::WarningClick});
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "Long press triggered"));
        EXPECT_FLOAT_EQ(hold->object().rect.localRotation, 0);
        // The second buzz comes with the action, after the long press was announced.
        if (override) {
            std::vector<std::string> order;
            for (const auto& e : capture.Entries())
                if (e.message == "Long press triggered" || e.message == "Short vibration triggered")
                    order.push_back(e.message);
            EXPECT_EQ(order, (std::vector<std::string>{"Short vibration triggered", "Long press triggered",
                                                       "Short vibration triggered"}));
        }
    }
}

// While held the fill shows how much of the hold is done; a press let go too soon shows the
// hint for its time, a completed one does not.
TEST_F(VibrationTriggersTest, AHoldFillsWhileHeldAndATapShowsTheHintForAMoment) {
    Object& fillObject = hold->object().AddChild("HoldFill");
    auto& fill = fillObject.AddComponent<Engine::Image>();
    fill.raycastTarget = false;
    fillObject.SetActive(false);
    Object& hint = hold->object().AddChild("HoldHint");
    hint.SetActive(false);
    hold->holdFill = fill;
    hold->tapHint = hint;
    hold->tapHintSeconds = 2;

    const auto at = Centre(hold->object());
    events.PointerDown(at);
    rt.RunFor(0.5);
    EXPECT_TRUE(fillObject.activeSelf());
    EXPECT_EQ(fill.type, Engine::Image::Type::Filled);
    EXPECT_NEAR(fill.fillAmount, 0.5f, 0.03f);
    rt.RunFor(0.25);
    EXPECT_NEAR(fill.fillAmount, 0.75f, 0.03f);
    events.PointerUp(at);
    rt.Frame();
    EXPECT_FALSE(fillObject.activeSelf()) << "let go: no fill left";
    EXPECT_TRUE(hint.activeSelf()) << "let go too soon: the hint says to hold";
    // A second tap a second later keeps the hint up for its own full time.
    rt.RunFor(1);
    events.PointerDown(at);
    rt.Frame();
    events.PointerUp(at);
    rt.RunFor(1.5);
    EXPECT_TRUE(hint.activeSelf());
    rt.RunFor(0.6);
    EXPECT_FALSE(hint.activeSelf());

    // A hold to the end acts and gives no hint.
    PressFor(1.05);
    EXPECT_EQ(longPresses, 1);
    EXPECT_FALSE(fillObject.activeSelf());
    EXPECT_FALSE(hint.activeSelf());
}

TEST_F(VibrationTriggersTest, AHoldCutShortByHidingTheButtonDoesNotFireWhenItIsShownAgain) {
    events.PointerDown(Centre(hold->object()));
    rt.RunFor(0.5);
    hold->object().SetActive(false);
    rt.Frame();
    hold->object().SetActive(true);
    rt.RunFor(1.5);
    EXPECT_EQ(longPresses, 0);
    EXPECT_FALSE(hold->pointerDown);
    EXPECT_FLOAT_EQ(hold->object().rect.localRotation, 0);
    // The next press buzzes again.
    phone->ClearVibrations();
    PressFor(0.2);
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{50});
}

TEST_F(VibrationTriggersTest, AVibratingButtonBuzzesOncePerClickAtItsStrength) {
    auto& button = vibrating->object();
    // Shown and hidden a few times, it still answers each click once.
    for (int i = 0; i < 3; ++i) {
        button.SetActive(false);
        button.SetActive(true);
    }
    events.Tap(Centre(button));
    rt.Frame();
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
    Engine::Settings::SetInt("can_vibrate", 0);
    Larkspur::Vibration::VibrationHandler::OnVibrationToggle.Raise();
    events.Tap(Centre(button));
    rt.Frame();
    EXPECT_EQ(Durations(), std::vector<std::int64_t>{250});
}

}  // namespace
