/*
 * Steps tween-driven components through time on a bare runtime and compares positions and scales
 * at chosen moments. Each test sets the fields of a component on an inactive element, activates it
 * and advances the runtime with Frame() or RunFor(); the fields must be set first because
 * activation may already start the motion. Checks midway allow a tolerance, while checks at rest
 * run slightly past the duration and expect the end value itself.
 */
#include <gtest/gtest.h>

#include "app/animation/ElementPulser.h"
#include "app/animations/ScaleObjectUpAnim.h"
#include "app/widgets/SlideObjectAnim.h"
#include "engine/core/Runtime.h"
#include "engine/media/RectGeometry.h"
#include "engine/store/Log.h"
#include "engine/tween/TweenSystem.h"

using namespace Engine;
using Larkspur::SlideObjectAnim;
using Larkspur::Animation::ElementPulser;
using Larkspur::Animations::ScaleObjectUpAnim;

namespace {

// A scene with one canvas; each test adds an inactive element, sets it up and activates it,
// the way a scene builder sets fields before the object first becomes active.
struct MotionTest : ::testing::Test {
    Runtime rt;
    // Set by the scene builder during Start(), so Element() can be called only after that.
    Object* canvas = nullptr;
    void SetUp() override {
        rt.sceneManager().AddScene("S", [this](Scene& s) { canvas = &s.CreateObject("Canvas"); });
        rt.Start();
    }
    // The element is made inactive before it is returned, so adding a component does not yet
    // enable it.
    Object& Element(const std::string& name) {
        auto& o = canvas->AddChild(name);
        o.SetActive(false);
        return o;
    }
    static float LocalX(const Object& o) { return RectGeometry::LocalPosition(o).x; }
};

// --- SlideObjectAnim ---

TEST_F(MotionTest, SlideRestsOnTheTruncatedStartAndMovesOnceLinearlyPerState) {
    auto& bar = Element("SideBar");
    // The fraction is there to show the truncation: the resting place becomes 12, and out is 12 +
    // 300 = 312.
    bar.rect.anchoredPosition = {12.7f, 0};
    auto& slide = bar.AddComponent<SlideObjectAnim>();
    slide.slideTime = 0.5f;
    slide.slideDistance = 300;
    int raised = 0;
    slide.OnSlideEvent.Subscribe([&] { ++raised; });
    bar.SetActive(true);
    rt.Frame();  // OnStart: Setup
    EXPECT_EQ(slide.startX, 12);

    slide.SlideOut();
    slide.SlideOut();  // already out: nothing
    EXPECT_FALSE(slide.isIn);
    // Counted before any time has passed, so the event is raised when the slide begins, and the
    // second call raises none.
    EXPECT_EQ(raised, 1);
    rt.RunFor(0.25);
    // The first slide leaves from the real position, 12.7, not from the truncated one: half way is
    // about 162.35.
    EXPECT_NEAR(LocalX(bar), 12.7f + (312 - 12.7f) * 0.5f, 1.0f);  // linear: half way at half time
    rt.RunFor(0.3);
    EXPECT_FLOAT_EQ(LocalX(bar), 312);

    slide.ToggleSlide();
    EXPECT_TRUE(slide.isIn);
    EXPECT_EQ(raised, 2);
    rt.RunFor(0.6);
    // Back in, the bar rests on the truncated 12 and not on the 12.7 it was placed at.
    EXPECT_FLOAT_EQ(LocalX(bar), 12);
}

TEST_F(MotionTest, SlideStartsHiddenAtOnceAndSaysSoWhenAlreadyHidden) {
    auto& bar = Element("NavBar");
    bar.rect.anchoredPosition = {-40, 0};
    auto& slide = bar.AddComponent<SlideObjectAnim>();
    // A negative distance slides to the left: -40 - 200 = -240.
    slide.slideDistance = -200;
    slide.slideTime = 0.4f;
    slide.startHidden = true;
    bar.SetActive(true);
    rt.Frame();
    EXPECT_FALSE(slide.isIn);
    EXPECT_FLOAT_EQ(LocalX(bar), -240);  // out before the first frame is drawn
    EXPECT_FLOAT_EQ(slide.slideTime, 0.4f);

    // Capturing starts after the hiding at start-up, so the message can only come from this second
    // call.
    Log::Capture cap;
    slide.StartHidden();
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "NavBar is already hidden"));

    // The slide time was restored: sliding in takes it.
    slide.SlideIn();
    rt.RunFor(0.2);
    // Strictly between the two ends at half time: the bar neither jumped nor stayed where it was.
    EXPECT_GT(LocalX(bar), -240);
    EXPECT_LT(LocalX(bar), -40);
    rt.RunFor(0.25);
    EXPECT_FLOAT_EQ(LocalX(bar), -40);
}

TEST_F(MotionTest, ANewSlideTakesOverOneUnderWay) {
    auto& bar = Element("SideBar");
    auto& slide = bar.AddComponent<SlideObjectAnim>();
    slide.slideDistance = 100;
    slide.slideTime = 1;
    bar.SetActive(true);
    rt.Frame();
    slide.SlideOut();
    rt.RunFor(0.5);
    slide.slideTime = 0.2f;
    slide.SlideIn();
    // Long enough for the new 0.2 s slide and also for the half second the old one had left. Were
    // the old one still running, it would carry the bar on to 100.
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(LocalX(bar), 0);
}

// --- ScaleObjectUpAnim ---

TEST_F(MotionTest, PopUpGrowsLinearlyFromNothingAndReportsCompletion) {
    auto& popup = Element("PopUp");
    auto& anim = popup.AddComponent<ScaleObjectUpAnim>();
    anim.scaleDuration = 1;
    int completed = 0;
    anim.OnAnimCompleteEvent.Subscribe([&] { ++completed; });
    popup.SetActive(true);
    // No frame has run yet: activation itself sets the scale to zero, so the pop-up does not show
    // at full size first.
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, 0);
    EXPECT_FLOAT_EQ(popup.rect.localScale.z, 0);
    rt.RunFor(0.5);
    EXPECT_NEAR(popup.rect.localScale.y, 0.5f, 0.02f);
    EXPECT_EQ(completed, 0);
    // 1.05 s in all, just past the duration, so the end value is exact and completion has been
    // reported.
    rt.RunFor(0.55);
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(MotionTest, PopUpDeactivatedHalfWayNeverCompletesAndRestartsFromNothing) {
    auto& popup = Element("PopUp");
    auto& anim = popup.AddComponent<ScaleObjectUpAnim>();
    anim.scaleDuration = 1;
    int completed = 0;
    anim.OnAnimCompleteEvent.Subscribe([&] { ++completed; });
    popup.SetActive(true);
    rt.RunFor(0.5);
    popup.SetActive(false);
    const float left = popup.rect.localScale.x;
    // Longer than the half second that was left, so an animation still running would have finished
    // and raised the event.
    rt.RunFor(1);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, left);

    popup.SetActive(true);
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, 0);
    rt.RunFor(1.05);
    // The total over both activations: only the second one ran to its end.
    EXPECT_EQ(completed, 1);
}

TEST_F(MotionTest, PopUpWithoutBeginOnEnableWaitsForStartAnimation) {
    auto& popup = Element("PopUp");
    auto& anim = popup.AddComponent<ScaleObjectUpAnim>();
    anim.beginOnEnable = false;
    anim.scaleDuration = 0.5f;
    popup.SetActive(true);
    // Twice the duration: had the animation started by itself, the scale would be 1 by now. It is
    // zero even though nothing was started.
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, 0);
    anim.StartAnimation();
    rt.RunFor(0.55);
    EXPECT_FLOAT_EQ(popup.rect.localScale.x, 1);
}

// --- ElementPulser ---

TEST_F(MotionTest, AFinitePulserPulsesItsCountThenStopsByItselfAndCanStartAgain) {
    auto& reward = Element("RewardText");
    auto& pulser = reward.AddComponent<ElementPulser>();
    pulser.isTriggered = true;
    pulser.pulses = 3;
    pulser.moveTime = 0.5f;
    pulser.scaleAmount = 1.2f;
    reward.SetActive(true);
    EXPECT_FALSE(pulser.isMoving);  // triggered: waits to be asked

    Log::Capture cap;
    pulser.StartPulsing();
    EXPECT_TRUE(pulser.isMoving);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "RewardText: Pulsing Started"));

    // Sample the middle of each half pulse and its turning points: three swells, three returns.
    for (int half = 0; half < 6; ++half) {
        // Equal to moveTime, so each sample falls where one half ends: 1.2 after halves 0, 2 and
        // 4, and 1.0 after 1, 3 and 5.
        rt.RunFor(0.5);
        const float s = reward.rect.localScale.x;
        EXPECT_NEAR(s, half % 2 == 0 ? 1.2f : 1.0f, 0.02f) << "half " << half;
    }
    // A little past the 3 s that three pulses take, so the end of the last return has been
    // handled.
    rt.RunFor(0.1);
    EXPECT_FALSE(pulser.isMoving);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "RewardText: Pulsing Stopped"));
    EXPECT_FLOAT_EQ(reward.rect.localScale.x, 1);
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(reward.rect.localScale.x, 1);  // nothing left running

    pulser.StartPulsing();
    EXPECT_TRUE(pulser.isMoving);
    rt.RunFor(0.5);
    // Swollen again after one half, so the second run starts its pulses from the beginning.
    EXPECT_NEAR(reward.rect.localScale.x, 1.2f, 0.02f);
}

TEST_F(MotionTest, AnEndlessPulserRunsWhileActiveAndSettlesWhenStopped) {
    auto& star = Element("Star");
    auto& pulser = star.AddComponent<ElementPulser>();
    // The number of pulses is left at its default, which here means no end.
    pulser.moveTime = 0.25f;
    pulser.scaleAmount = 1.5f;
    star.SetActive(true);  // not triggered: starts by itself
    EXPECT_TRUE(pulser.isMoving);
    pulser.StartPulsing();  // already moving: nothing
    // 2.25 / 0.25 = 9, an odd number of halves, so the star is at its largest. Had the second call
    // started another pulse or reversed this one, the scale would be likely to differ.
    rt.RunFor(2.25);        // nine half pulses: swollen
    EXPECT_NEAR(star.rect.localScale.x, 1.5f, 0.03f);
    EXPECT_TRUE(pulser.isMoving);

    Log::Capture cap;
    pulser.StopPulsing();
    // The flag drops at once, while the scale is given until the next run to return to 1.
    EXPECT_FALSE(pulser.isMoving);
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Star: Pulsing Stopped"));
    rt.RunFor(0.3);
    EXPECT_FLOAT_EQ(star.rect.localScale.x, 1);
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(star.rect.localScale.x, 1);
}

TEST_F(MotionTest, DeactivationStopsAnUntriggeredPulserAndActivationStartsItAgain) {
    auto& star = Element("Star");
    auto& pulser = star.AddComponent<ElementPulser>();
    pulser.moveTime = 0.25f;
    star.SetActive(true);
    rt.RunFor(0.1);
    star.SetActive(false);
    EXPECT_FALSE(pulser.isMoving);
    // Checked with no time passed: deactivation puts the scale back itself rather than leaving it
    // part way through the swell.
    EXPECT_FLOAT_EQ(star.rect.localScale.x, 1);
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(star.rect.localScale.x, 1);
    // No tween is left behind that could still write to the inactive element.
    EXPECT_EQ(TweenSystem::Of(rt).ActiveCount(), 0);

    star.SetActive(true);
    EXPECT_TRUE(pulser.isMoving);
    rt.RunFor(0.25);
    // scaleAmount is not set in this test, so 1.1 is the default swell, reached after one
    // moveTime.
    EXPECT_NEAR(star.rect.localScale.x, 1.1f, 0.01f);
}

}  // namespace
