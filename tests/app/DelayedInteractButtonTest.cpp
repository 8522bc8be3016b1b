/*
 * Drives a button that stays locked for two seconds after being shown, and checks its lock, its
 * progress slider and its log messages as simulated time runs. Boot builds the scene with or
 * without the button and slider and starts it, so each test calls it before anything else. Taps go
 * through the event system, so they meet the lock as a user's would.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/widgets/DelayedInteractButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Engine::Object;
using FeedbackTest::Build;
using Larkspur::Utility::DelayedInteractButton;

// A delete button that unlocks 2 s after it is shown, with its progress slider below it.
class DelayedInteractButtonTest : public FeedbackTest::FeedbackFixture {
protected:
    Engine::Runtime rt;
    // Bound to a system that rt owns, so it must stay declared after rt: members are initialised
    // in order of declaration.
    Engine::EventSystem& events = rt.AddSystem<Engine::EventSystem>(rt);
    Object* object = nullptr;
    Engine::Button* button = nullptr;
    Engine::Slider* slider = nullptr;
    DelayedInteractButton* delayed = nullptr;
    int clicks = 0;
    // Expected to stay at zero: filling the slider must not raise its change event.
    int sliderNotices = 0;

    void Boot(bool withButton = true, bool withSlider = true) {
        rt.sceneManager().AddScene("Main", [=, this](Engine::Scene& s) {
            object = &Build::Box(Build::Canvas(s), "DeleteButton", 100, 300);
            if (withButton) {
                button = &object->AddComponent<Engine::Button>();
                button->onClick.Subscribe([this] { ++clicks; });
            }
            if (withSlider) {
                slider = &object->AddChild("DelaySlider").AddComponent<Engine::Slider>();
                slider->onValueChanged.Subscribe([this](float) { ++sliderNotices; });
                // Starts hidden, so finding it active after Boot shows that the delay component
                // switched it on.
                slider->object().SetActive(false);
            }
            delayed = &object->AddComponent<DelayedInteractButton>();
        });
        rt.Start();
    }
    void Tap() {
        events.Tap(events.ScreenCenter(*object));
        rt.Frame();
    }
};

TEST_F(DelayedInteractButtonTest, ItUnlocksOnceTheDelayHasRunWithTheSliderFillingMeanwhile) {
    Boot();
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(slider->object().activeSelf());
    EXPECT_FLOAT_EQ(slider->value(), 0);
    rt.RunFor(1.0);
    EXPECT_NEAR(slider->value(), 0.5f, 0.02f);
    Tap();
    EXPECT_EQ(clicks, 0);
    float last = slider->value();
    // The three-second limit ends the loop if the button never unlocks; the checks after it then
    // fail instead of the test hanging.
    while (!button->interactable && rt.time().time < 3) {
        rt.Frame();
        EXPECT_GE(slider->value(), last);
        last = slider->value();
    }
    EXPECT_TRUE(button->interactable);
    EXPECT_NEAR(rt.time().time, 2.0, 0.05);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_FALSE(slider->object().activeSelf());
    EXPECT_EQ(sliderNotices, 0);
    Tap();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DelayedInteractButtonTest, HiddenHalfWayItIsLockedForTheFullDelayAgain) {
    Boot();
    rt.RunFor(1.0);
    object->SetActive(false);
    // 1.0 s shown plus 1.5 s hidden is 2.5 s, so the button would be unlocked here if hidden time
    // counted.
    rt.RunFor(1.5);
    EXPECT_FALSE(button->interactable) << "the delay does not run while hidden";
    object->SetActive(true);
    // Back to the start: at most one frame's worth filled.
    EXPECT_LT(slider->value(), 0.01f);
    // 1.9 s of 2 s fills the slider to about 0.95 with the button still locked; the next 0.2 s
    // passes the end.
    rt.RunFor(1.9);
    EXPECT_FALSE(button->interactable);
    EXPECT_GT(slider->value(), 0.9f);
    rt.RunFor(0.2);
    EXPECT_TRUE(button->interactable);
    // Shown again after it unlocked: locked again.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(slider->object().activeSelf());
}

TEST_F(DelayedInteractButtonTest, MissingPartsAreReportedAndTheDelayStillRuns) {
    Log::Capture capture;
    Boot(false, false);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "No button found on DeleteButton. Exception: "));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No slider found on DeleteButton. Exception: "));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No delete delay slider added"));
    // Runs past the two seconds, so the end of the delay is reached without a button and must add
    // no second error.
    rt.RunFor(2.5);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1) << capture.Text();
}

}  // namespace
