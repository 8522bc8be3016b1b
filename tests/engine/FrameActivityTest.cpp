#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/media/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "tests/engine/UiTestScene.h"

using namespace Engine;

namespace {

// A still screen: a canvas with a button and a label, settled by a few frames.
struct StillScreen : UiTestScene {
    Engine::Image* panel = nullptr;
    Text* label = nullptr;
    int clicks = 0;
    StillScreen() {
        panel = &ImageBox(*canvas, "Panel", {0, 0, 540, 960});
        ButtonBox(panel->object(), "Button", {100, 100, 200, 80}, clicks);
        label = &Box(panel->object(), "Label", {100, 300, 300, 60}).AddComponent<Text>();
        label->text = "Still";
        rt.RunFrames(3);
    }
};

Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}
Routine AfterSeconds(double s) { co_await Seconds{s}; }

struct Case {
    const char* what;
    std::function<void(StillScreen&)> change;
    bool differs;  // whether the next frame can differ, right after the change's frame
    bool oneOff;   // a change once: the frame after it shows nothing new and the screen rests
};

}  // namespace

TEST(FrameActivity, AStillScreenRestsAndWhatMovesOrChangesAsksForTheNextFrame) {
    const Case cases[] = {
        {"nothing", [](StillScreen&) {}, false, false},
        {"a text changed", [](StillScreen& s) { s.label->text = "Changed"; }, true, true},
        {"a colour changed",
         [](StillScreen& s) {
             s.panel->color = {1, 0, 0, 1};
         },
         true, true},
        {"a layout changed", [](StillScreen& s) { s.label->object().rect.anchoredPosition.x += 10; }, true, true},
        {"an object hidden", [](StillScreen& s) { s.label->object().SetActive(false); }, true, true},
        {"a tween running", [](StillScreen& s) { Tweens::Rotate(s.label->object(), 90, 5); }, true, false},
        {"a routine waiting for the next frame", [](StillScreen& s) { s.label->StartRoutine(EveryFrame()); }, true,
         false},
        {"a routine waiting 5 s", [](StillScreen& s) { s.label->StartRoutine(AfterSeconds(5)); }, false, false},
        {"a delayed call in 5 s", [](StillScreen& s) { s.label->Invoke(5, [] {}); }, false, false},
        {"a pointer moving over nothing",
         [](StillScreen& s) {
             s.events.PointerMove({500, 900});
         },
         false, false},
        {"a particle system playing",
         [](StillScreen& s) {
             auto& ps = s.label->object().AddComponent<ParticleSystem>();
             ps.main.loop = true;
         },
         true, false},
    };
    for (const Case& c : cases) {
        StillScreen s;
        EXPECT_FALSE(s.rt.NextFrameCanDiffer()) << "still, before: " << c.what;
        c.change(s);
        s.rt.Frame();
        EXPECT_EQ(s.rt.NextFrameCanDiffer(), c.differs) << c.what;
        // A one-off change settles: the frame after it shows nothing new.
        if (c.oneOff) {
            s.rt.Frame();
            EXPECT_FALSE(s.rt.lastFrameChanged()) << c.what;
            EXPECT_FALSE(s.rt.NextFrameCanDiffer()) << c.what;
        }
    }
}

TEST(FrameActivity, TheNextScheduledMomentIsTheEarliestDelayedCallOrTimedWait) {
    StillScreen s;
    EXPECT_TRUE(std::isinf(s.rt.NextScheduledTime()));
    const double now = s.rt.time().time;
    s.label->Invoke(2.0, [] {});
    s.label->StartRoutine(AfterSeconds(0.75));
    EXPECT_NEAR(s.rt.NextScheduledTime(), now + 0.75, 1e-6);
    // Once the wait's moment comes, the next frame is due even without anything else.
    s.rt.Frame(0.8f);
    EXPECT_NEAR(s.rt.NextScheduledTime(), now + 2.0, 1e-6);
    s.rt.Frame(1.3f);
    EXPECT_TRUE(std::isinf(s.rt.NextScheduledTime()));
}

TEST(FrameActivity, ATapBuildsTheUiFrameOnceAndAgainOnlyWhenAHandlerChangesTheTree) {
    StillScreen s;
    const auto built = s.events.framesBuilt();
    s.TapAndRun({200, 140});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.events.framesBuilt() - built, 1u) << "move, press, release and the tints each built it";
    // A click that hides the label: the release's hit testing and the frame's end see the change.
    auto* button = s.canvas->FindChild("Panel/Button")->GetComponent<Button>();
    button->onClick.Subscribe([&s] { s.label->object().SetActive(false); });
    const auto before = s.events.framesBuilt();
    s.TapAndRun({200, 140});
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(s.events.framesBuilt() - before, 1u);
    EXPECT_EQ(s.events.CurrentFrame().Find(&s.label->object()), nullptr);
}
