/*
 * Runs tweens on a live runtime and compares the animated values, callback counts and activity
 * flags with the timeline worked out by hand. A tween made through Tweens is advanced by the
 * TweenSystem as the runtime's frames pass, so a value moves only after RunFor or Frame. Sequences
 * place such tweens on one shared timeline and are looped, completed and killed as a unit. The
 * easing curves are tested apart from this, by direct evaluation without a runtime.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

using namespace Engine;

namespace {

// Gives each test its own runtime with two root objects, so tweens of one can be checked for
// leaving the other alone.
struct TweenTest : ::testing::Test {
    Runtime rt;
    Object* panel = nullptr;
    Object* other = nullptr;
    // The tween system and the scene are registered before Start. Both pointers stay null until
    // the scene's builder has run, so a test can use them only after this.
    void SetUp() override {
        rt.AddSystem<TweenSystem>();
        rt.sceneManager().AddScene("S", [this](Scene& s) {
            panel = &s.CreateObject("Panel");
            other = &s.CreateObject("Other");
        });
        rt.Start();
    }
    // Reads x alone, which is enough as the tests scale by a single number.
    float scale() const { return panel->rect.localScale.x; }
};

// What overshoot and period mean depends on the ease: for Flash the first is the number of flashes
// and the second their damping.
struct EaseCase {
    Ease ease;
    float overshoot, period, t, expected;
};

// With n flashes the time splits into 2n + 1 equal parts, rising and falling in turn. For two
// flashes each part is 0.2 long, so 0.9 lies half way up the last rise, from 0.5 to 1, and gives
// 0.75. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75.
TEST(EasingTest, CurvesAtTheirKeyPoints) {
    const float back = Easing::kBackOvershoot;
    const EaseCase cases[] = {
        {Ease::Linear, 0, 1, 0, 0},
        {Ease::Linear, 0, 1, 0.5f, 0.5f},
        {Ease::Linear, 0, 1, 1, 1},
        {Ease::OutQuad, 0, 1, 0, 0},
        {Ease::OutQuad, 0, 1, 0.5f, 0.75f},
        {Ease::OutQuad, 0, 1, 1, 1},
        {Ease::OutCubic, 0, 1, 0, 0},
        {Ease::OutCubic, 0, 1, 0.5f, 0.875f},
        {Ease::OutCubic, 0, 1, 1, 1},
        {Ease::OutBack, back, 1, 0, 0},
        {Ease::OutBack, back, 1, 0.5f, 1.0876975f},
        {Ease::OutBack, back, 1, 1, 1},
        // No flashes: a plain move.
        {Ease::Flash, 0, 1, 0, 0},
        {Ease::Flash, 0, 1, 0.5f, 0.5f},
        {Ease::Flash, 0, 1, 1, 1},
        {Ease::OutFlash, 0, 1, 0.5f, 0.75f},
        // One flash: up by a third, back down by two thirds, up again at the end.
        {Ease::Flash, 1, 1, 1.0f / 6, 0.5f},
        {Ease::Flash, 1, 1, 1.0f / 3, 1},
        {Ease::Flash, 1, 1, 0.5f, 0.5f},
        {Ease::Flash, 1, 1, 2.0f / 3, 0},
        {Ease::Flash, 1, 1, 1, 1},
        // Two flashes damped by half: the second fall only goes half way back.
        {Ease::Flash, 2, 0.5f, 0.2f, 1},
        {Ease::Flash, 2, 0.5f, 0.4f, 0},
        {Ease::Flash, 2, 0.5f, 0.6f, 1},
        {Ease::Flash, 2, 0.5f, 0.8f, 0.5f},
        {Ease::Flash, 2, 0.5f, 0.9f, 0.75f},
        {Ease::Flash, 2, 0.5f, 1, 1},
        // OutFlash runs the flash on OutQuad time: at half time it is a quarter up the last rise.
        {Ease::OutFlash, 1, 1, 0, 0},
        {Ease::OutFlash, 1, 1, 0.5f, 0.25f},
        {Ease::OutFlash, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t, c.overshoot, c.period), c.expected, 1e-5)
            << Easing::Name(c.ease) << " overshoot " << c.overshoot << " period " << c.period << " at " << c.t;
    }
    EXPECT_FLOAT_EQ(Easing::Evaluate(Ease::OutBack, 0.5f), 1.0876975f);  // its default overshoot
}

TEST_F(TweenTest, MovesOverItsDurationWithTheDefaultEaseAndCompletesOnce) {
    int completed = 0;
    Tween t = Tweens::Scale(*panel, 2, 1).OnComplete([&] { ++completed; });
    // The tween is found through the rect it moves and through the object owning that rect, before
    // any frame has run.
    EXPECT_TRUE(Tweens::IsTweening(panel->rect));
    EXPECT_TRUE(Tweens::IsTweening(*panel));
    rt.RunFor(0.5);
    EXPECT_NEAR(scale(), 1 + 0.75f, 1e-3);  // OutQuad at half time
    rt.RunFor(0.5);
    EXPECT_FLOAT_EQ(scale(), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(Tweens::IsTweening(*panel));
    // A further second shows that the completion is not called again.
    rt.RunFor(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KilledTweenDoesNotCompleteUnlessKilledWithComplete) {
    for (bool complete : {false, true}) {
        // Both rounds share the panel, so the scale the first one left must be reset.
        panel->rect.localScale = {1, 1, 1};
        int completed = 0;
        Tween t = Tweens::Scale(*panel, 3, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        rt.RunFor(0.5);
        // Kill returns how many tweens it ended. Half way from 1 to 3 the scale is 2, and it stays
        // there, while completing first jumps to 3 and calls the callback.
        EXPECT_EQ(Tweens::Kill(*panel, complete), 1);
        const float after = scale();
        rt.RunFor(1);
        EXPECT_EQ(completed, complete ? 1 : 0) << "complete " << complete;
        EXPECT_NEAR(after, complete ? 3.0f : 2.0f, 1e-3) << "complete " << complete;
        EXPECT_FLOAT_EQ(scale(), after);
        EXPECT_TRUE(t.IsKilled());
        EXPECT_FALSE(Tweens::IsTweening(*panel));
    }
}

// The slide moves the rect itself, while the fade moves a component on the same object. A kill by
// rect therefore reaches only the first, and a kill by object both.
TEST_F(TweenTest, KillByRectLeavesTheObjectsOtherTweensKillByObjectTakesThemAll) {
    auto& group = panel->AddComponent<CanvasGroup>();
    auto& image = other->AddComponent<Image>();
    Tween slide = Tweens::AnchorPos(*panel, {0, 0}, 1);
    Tween fade = Tweens::Fade(group, 0, 1);
    Tween tint = Tweens::Fade(image, 0, 1);
    Tweens::Kill(panel->rect);
    EXPECT_FALSE(slide.IsActive());
    EXPECT_TRUE(fade.IsActive());
    EXPECT_TRUE(Tweens::IsTweening(group));
    Tweens::Kill(*panel);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(tint.IsActive());
    // The fade was killed before its first frame, so alpha is still 1. The tint belongs to the
    // other object and runs to its end.
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(group.alpha, 1);
    EXPECT_FLOAT_EQ(image.color.a, 0);
}

TEST_F(TweenTest, BackAndForthLoopReturnsToItsStart) {
    int completed = 0;
    // Two loops are one pass up and one back, 0.5 seconds each. At 0.75 seconds the second pass is
    // half way down from 2 to 1, hence 1.5.
    Tweens::Scale(*panel, 2, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    rt.RunFor(0.5);
    EXPECT_NEAR(scale(), 2, 1e-3);
    rt.RunFor(0.25);
    EXPECT_NEAR(scale(), 1.5f, 1e-3);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_EQ(completed, 1);
}

// The run times go a little past the last pass of the finite loops: three passes of 0.5 end at
// 1.5, and 1.6 is run. After 1.25 seconds the endless restart has done two passes and is half way
// through its third, at 1.5.
TEST_F(TweenTest, LoopsCountTheirPassesAndEndlessOnesNeverComplete) {
    struct Case {
        int loops;
        LoopType type;
        double run;
        int steps;
        bool complete;
        float value;
    };
    const Case cases[] = {
        {3, LoopType::Restart, 1.6, 3, true, 2},  // restart ends on the end value
        {3, LoopType::Yoyo, 1.6, 3, true, 2},     // odd number of yoyo passes ends on the end value
        {4, LoopType::Yoyo, 2.1, 4, true, 1},
        {-1, LoopType::Yoyo, 2.0, 4, false, 1},  // four passes done, back at the start
        {-1, LoopType::Restart, 1.25, 2, false, 1.5f},
    };
    for (const auto& c : cases) {
        panel->rect.localScale = {1, 1, 1};
        int steps = 0, completed = 0;
        Tween t = Tweens::Scale(*panel, 2, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completed; });
        rt.RunFor(c.run);
        const std::string label = "loops " + std::to_string(c.loops);
        EXPECT_EQ(steps, c.steps) << label;
        EXPECT_EQ(completed, c.complete ? 1 : 0) << label;
        EXPECT_EQ(t.CompletedLoops(), c.steps) << label;
        EXPECT_NEAR(scale(), c.value, 2e-3) << label;
        // An endless tween would otherwise go on moving the scale during the next case.
        t.Kill();
    }
}

// At 1.5 seconds the second pass is on its way back. Completing still lands on the end value, not
// on the start that this pass is heading for, and calls a completion that an endless loop never
// reaches by itself.
TEST_F(TweenTest, EndlessLoopKilledWithCompleteEndsOnTheEndValue) {
    int completed = 0;
    Tweens::Scale(*panel, 1.1f, 1).SetEase(Ease::Flash).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    rt.RunFor(1.5);
    Tweens::Kill(*panel, true);
    EXPECT_FLOAT_EQ(scale(), 1.1f);
    EXPECT_EQ(completed, 1);
}

// Each shrinking tween starts from the value the growing one before it reached, so every pair
// returns to 1. Six tweens of 0.2 give the 1.2 seconds.
TEST_F(TweenTest, SequenceOfThreePulsesEndsByItself) {
    int completed = 0;
    float peak = 0;
    Sequence s = Tweens::Sequence();
    for (int i = 0; i < 3; ++i) {
        s.Append(Tweens::Scale(*panel, 1.1f, 0.2f).SetEase(Ease::Flash));
        s.Append(Tweens::Scale(*panel, 1, 0.2f).SetEase(Ease::Flash));
    }
    s.OnComplete([&] { ++completed; });
    EXPECT_FLOAT_EQ(s.Duration(), 1.2f);
    // Steps frame by frame to catch the peak, for long enough that the sequence ends inside the
    // loop.
    for (int f = 0; f < 90; ++f) {
        rt.Frame();
        peak = std::max(peak, scale());
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_NEAR(peak, 1.1f, 1e-3);
    EXPECT_FALSE(Tweens::IsTweening(*panel));
    // Nothing is left over, neither the sequence nor the tweens it held.
    EXPECT_EQ(TweenSystem::Current().ActiveCount(), 0);
}

// The slide and the joined fade span 0 to 0.5, the interval runs on to 0.75 and the second
// callback sits there. Insert takes an absolute time, so the rotation spans 0.25 to 0.5 and does
// not lengthen the whole.
TEST_F(TweenTest, SequencePlacesJoinsIntervalsAndCallbacksOnOneTimeline) {
    std::vector<std::string> log;
    auto& group = other->AddComponent<CanvasGroup>();
    Sequence s = Tweens::Sequence();
    s.AppendCallback([&] { log.emplace_back("start"); })
        .Append(Tweens::AnchorPos(*panel, {100, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(group, 0, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback([&] { log.emplace_back("after interval"); })
        .Insert(0.25f, Tweens::Rotate(*other, 90, 0.25f).SetEase(Ease::Linear))
        .OnComplete([&] { log.emplace_back("complete"); });
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    rt.RunFor(0.25);
    EXPECT_NEAR(panel->rect.anchoredPosition.x, 50, 0.5f);
    EXPECT_NEAR(group.alpha, 0.5f, 0.01f);
    // The rotation's start has only just been reached.
    EXPECT_NEAR(other->rect.localRotation, 0, 1e-3);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(panel->rect.anchoredPosition.x, 100);
    EXPECT_FLOAT_EQ(other->rect.localRotation, 90);
    rt.RunFor(0.25);
    // A callback placed at the very end still runs before the completion.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "after interval", "complete"}));
}

TEST_F(TweenTest, LoopingSequencesRestartOrPlayBackwards) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        panel->rect.localScale = {1, 1, 1};
        panel->rect.anchoredPosition = {0, 0};
        int marks = 0, completed = 0;
        // Begins above any scale reached here, so the first frame's value replaces it.
        float lowAfterFirstPass = 10;
        Sequence s = Tweens::Sequence();
        s.Append(Tweens::Scale(*panel, 2, 0.5f).SetEase(Ease::Linear))
            .AppendCallback([&] { ++marks; })
            .Append(Tweens::AnchorPos(*panel, {100, 0}, 0.5f).SetEase(Ease::Linear))
            .SetLoops(2, type)
            .OnComplete([&] { ++completed; });
        // One pass lasts 1 second, so what follows watches the second pass alone.
        rt.RunFor(1.0);
        for (int f = 0; f < 30; ++f) {
            rt.Frame();
            lowAfterFirstPass = std::min(lowAfterFirstPass, scale());
        }
        // Leaves the second pass time to finish.
        rt.RunFor(0.6);
        const char* label = type == LoopType::Restart ? "restart" : "yoyo";
        EXPECT_EQ(completed, 1) << label;
        EXPECT_EQ(marks, 2) << label;  // passed once each pass, either way
        if (type == LoopType::Restart) {
            EXPECT_LT(lowAfterFirstPass, 1.1f) << label;  // the second pass grew again from 1
            EXPECT_FLOAT_EQ(scale(), 2);
            EXPECT_FLOAT_EQ(panel->rect.anchoredPosition.x, 100);
        } else {
            EXPECT_FLOAT_EQ(scale(), 1);
            EXPECT_FLOAT_EQ(panel->rect.anchoredPosition.x, 0);
        }
    }
}

// A kill by one target ends the whole sequence, which counts as one however many tweens it holds.
TEST_F(TweenTest, KillingATargetKillsTheSequenceThatMovesIt) {
    for (bool complete : {false, true}) {
        panel->rect.localScale = {1, 1, 1};
        other->rect.localRotation = 0;
        int completed = 0, called = 0;
        Sequence s = Tweens::Sequence();
        s.Append(Tweens::Scale(*panel, 2, 0.5f))
            .AppendCallback([&] { ++called; })
            .Append(Tweens::Rotate(*other, 45, 0.5f))
            .OnComplete([&] { ++completed; });
        // Half way through the first tween, the callback at 0.5 has not run yet. Completing passes
        // over it, so it is called then, while a plain kill leaves it uncalled.
        rt.RunFor(0.25);
        EXPECT_TRUE(Tweens::IsTweening(*panel));
        EXPECT_EQ(Tweens::Kill(panel->rect, complete), 1);
        rt.RunFor(1);
        EXPECT_FALSE(s.IsActive());
        EXPECT_EQ(completed, complete ? 1 : 0) << "complete " << complete;
        EXPECT_EQ(called, complete ? 1 : 0) << "complete " << complete;
        // With complete the whole timeline jumps to its end, the other object's tween included.
        EXPECT_FLOAT_EQ(other->rect.localRotation, complete ? 45.0f : 0.0f) << "complete " << complete;
        // After a plain kill the scale stands somewhere between 1 and 2, so only its not being 2
        // is checked.
        EXPECT_EQ(scale() == 2.0f, complete) << "complete " << complete;
    }
}

// The panel has a tween of its own and one inside a sequence, next to a tween of the other object.
// Destroying it ends the first without a completion and drops only its part of the second.
TEST_F(TweenTest, TweenOfADestroyedObjectStopsSilently) {
    int updates = 0, completed = 0;
    Tweens::Scale(*panel, 2, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::Scale(*panel, 2, 0.5f)).Join(Tweens::Scale(*other, 2, 0.5f));
    rt.RunFor(0.25);
    // Taken just before the destruction, so an equal count later means no update callback ran
    // after it.
    const int before = updates;
    rt.Destroy(*panel);
    EXPECT_FALSE(Tweens::IsTweening(panel->rect));
    rt.RunFor(1);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(other->rect.localScale.x, 2);  // the sequence went on for the living one
    EXPECT_EQ(TweenSystem::Current().ActiveCount(), 0);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    float value = 0;
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(value, 0);
    value = 4;  // moved by someone else before the tween starts
    // At 0.75 seconds the tween is half way from 4 to 10, at 7. Had the start been read when the
    // tween was made, it would be near 5.
    rt.RunFor(0.5);
    EXPECT_NEAR(value, 7, 0.15f);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, OvershootingEaseOvershootsTheValue) {
    float peak = 0;
    Tweens::AnchorPos(*panel, {0, 100}, 1).SetEase(Ease::OutBack);
    for (int f = 0; f < 60; ++f) {
        rt.Frame();
        peak = std::max(peak, panel->rect.anchoredPosition.y);
    }
    // OutBack goes about a tenth past its target, to around 110, before settling on 100.
    EXPECT_GT(peak, 105);
    EXPECT_FLOAT_EQ(panel->rect.anchoredPosition.y, 100);
}

// The parent is 200 wide with its pivot in the middle, so its left edge lies at -100 and an
// anchored x of 10 is a local x of -90. Moving to a local 12 thus needs an anchored 112, and y is
// left alone.
TEST_F(TweenTest, LocalXIsMeasuredFromTheParentsPivotWhateverTheAnchors) {
    panel->rect.sizeDelta = {200, 100};
    Object& child = panel->AddChild("Child");
    child.rect.anchorMin = child.rect.anchorMax = {0, 0};  // anchored to the parent's lower-left corner
    child.rect.anchoredPosition = {10, 10};
    EXPECT_FLOAT_EQ(RectLayout::LocalPosition(child).x, -90);
    Tweens::LocalMoveX(child, 12, 0.5f);
    rt.RunFor(0.5);
    EXPECT_FLOAT_EQ(RectLayout::LocalPosition(child).x, 12);
    EXPECT_FLOAT_EQ(child.rect.anchoredPosition.x, 112);
    EXPECT_FLOAT_EQ(child.rect.anchoredPosition.y, 10);
}

// The throwing completion comes at 0.1 seconds, while the other tween still has half its way to
// go. Reaching 2 shows that the exception did not stop the system.
TEST_F(TweenTest, FailingCallbackIsLoggedAndTheTweensGoOn) {
    Log::Capture capture;
    Tweens::Scale(*panel, 2, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
    Tweens::Scale(*other, 2, 0.2f);
    rt.RunFor(0.25);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    EXPECT_FLOAT_EQ(other->rect.localScale.x, 2);
}

TEST_F(TweenTest, TweenMadeByACompletionCallbackStartsInTheNextFrame) {
    // A pulse that restarts itself from its own completion, as a pulsing element does.
    int starts = 0;
    // A std::function, as the lambda has to name itself. Odd starts grow to 2 and even ones shrink
    // back to 1, so every tween has a distance to cover.
    std::function<void()> pulse = [&] {
        ++starts;
        Tweens::Scale(*panel, starts % 2 ? 2.0f : 1.0f, 0.1f).OnComplete(pulse);
    };
    pulse();
    rt.RunFor(1.0);
    // Ten tweens of 0.1 fit into the second, which with the first start makes 11 at most. The
    // lower bound leaves room for the time lost at each handover to the next frame.
    EXPECT_GE(starts, 8);
    EXPECT_LE(starts, 11);
    // The pulse would renew itself for ever, and its callbacks refer to locals of this test.
    Tweens::Kill(*panel);
    EXPECT_FALSE(Tweens::IsTweening(*panel));
}

}  // namespace
