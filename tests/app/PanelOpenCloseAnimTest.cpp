/*
 * Checks a panel that slides up and fades in when activated, and slides down, fades out and
 * deactivates itself when PanelFadeOut is called. The fixture builds the panel closed, so a test's
 * own SetActive starts the opening. The fade lasts 0.5 s; the tests stop shortly before and after
 * that mark to tell a running animation from a finished one. Several interrupt a closing to check
 * which pending deactivation still applies.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/CanvasGroup.h"

using namespace Engine;
using Larkspur::PanelOpenCloseAnim;

namespace {

// A closed panel with its group opacity control and the animation, as a scene builds it.
struct PanelTest : ::testing::Test {
    Runtime rt;
    Object* panel = nullptr;
    PanelOpenCloseAnim* anim = nullptr;
    CanvasGroup* group = nullptr;

    // The panel is deactivated last, after its components and fields are in place. Without a group
    // the fixture's pointer stays null.
    void Build(bool withGroup) {
        rt.sceneManager().AddScene("S", [this, withGroup](Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            panel = &canvas.AddChild("SettingsPanel");
            panel->rect.Fill();
            if (withGroup) group = &panel->AddComponent<CanvasGroup>();
            anim = &panel->AddComponent<PanelOpenCloseAnim>();
            anim->fadeTime = 0.5f;
            anim->yPos = -800;
            panel->SetActive(false);
        });
        rt.Start();
    }
    void SetUp() override { Build(true); }
    Vector2 pos() const { return panel->rect.anchoredPosition; }
};

TEST_F(PanelTest, OpeningRisesFromBelowOvershootsAndFadesInByItself) {
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(pos().y, -800);

    // Lower than any position of the panel, so the first frame already replaces it.
    float highest = -1e9f;
    // Ends before the 0.5 s fade is over, so the opacity must still be below 1 afterwards, yet
    // late enough to have caught the overshoot above 0.
    while (rt.time().time < 0.45) {
        rt.Frame();
        highest = std::max(highest, pos().y);
        EXPECT_GE(group->alpha, 0);
        EXPECT_LE(group->alpha, 1);
    }
    EXPECT_GT(highest, 0) << "the slide overshoots its place before settling";
    EXPECT_LT(group->alpha, 1);
    rt.RunFor(0.1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(pos().x, 0);
    EXPECT_FLOAT_EQ(pos().y, 0);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(PanelTest, ClosingDropsAndFadesOutThenDeactivatesAfterTheFadeTime) {
    panel->SetActive(true);
    rt.RunFor(0.6);
    anim->PanelFadeOut();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // Nine tenths of the fade: the panel is well below its place and mostly faded but still
    // active. The next 0.1 s crosses the end, where it deactivates.
    rt.RunFor(0.45);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_LT(group->alpha, 0.5f);
    EXPECT_LT(pos().y, -400);
    rt.RunFor(0.1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // Opening again replays the opening from below.
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(pos().y, -800);
    rt.RunFor(0.6);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(pos().y, 0);
}

TEST_F(PanelTest, APanelFadingOutIsStillActiveSoActivatingItStartsNothing) {
    panel->SetActive(true);
    rt.RunFor(0.6);
    anim->PanelFadeOut();
    rt.RunFor(0.25);
    const float alpha = group->alpha;
    const Vector2 at = pos();
    ASSERT_TRUE(panel->activeInHierarchy());
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, alpha);
    EXPECT_FLOAT_EQ(pos().y, at.y);
    // 0.25 s and 0.3 s make 0.55 s since the fade-out began, so the close happens at its original
    // time.
    rt.RunFor(0.3);
    EXPECT_FALSE(panel->activeSelf()) << "the pending close still runs";
}

// The second call starts again from full opacity and the resting place. The first closing was due
// 0.2 s into the second; the panel being active after 0.45 s shows that it was dropped.
TEST_F(PanelTest, AFadeOutStartedAgainClosesWhenItsOwnAnimationHasRun) {
    panel->SetActive(true);
    rt.RunFor(0.6);
    anim->PanelFadeOut();
    rt.RunFor(0.3);
    anim->PanelFadeOut();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(pos().y, 0);
    rt.RunFor(0.45);
    EXPECT_TRUE(panel->activeSelf());
    rt.RunFor(0.1);
    EXPECT_FALSE(panel->activeSelf());
}

// The closing was due 0.3 s after the reopening. The panel still being open after 0.6 s shows that
// deactivating it cancelled that pending step.
TEST_F(PanelTest, APanelClosedAtOnceDuringItsFadeOutIsNotCutShortWhenReopened) {
    panel->SetActive(true);
    rt.RunFor(0.6);
    anim->PanelFadeOut();
    rt.RunFor(0.2);
    panel->SetActive(false);  // another control closes it without the animation
    panel->SetActive(true);
    rt.RunFor(0.6);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(pos().y, 0);
}

TEST_F(PanelTest, ClosingAPanelThatIsNotShownDeactivatesItAtOnce) {
    auto& parent = *panel->parent();
    panel->SetActive(true);
    rt.RunFor(0.6);
    // Hiding the parent leaves the panel's own active flag set while it is no longer shown, so the
    // closing cannot wait for an animation and has to clear the flag directly.
    parent.SetActive(false);
    anim->PanelFadeOut();
    EXPECT_FALSE(panel->activeSelf());
    parent.SetActive(true);
    rt.RunFor(1);
    EXPECT_FALSE(panel->activeInHierarchy());
}

// Builds the same scene without the opacity control, so group is null here and must not be used by
// these tests.
struct PanelWithoutGroupTest : PanelTest {
    void SetUp() override { Build(false); }
};

TEST_F(PanelWithoutGroupTest, WithoutAnOpacityControlItWarnsAndLeavesThePanelAsItWas) {
    Log::Capture cap;
    panel->SetActive(true);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Canvas group not found or missing reference. Cannot fade in"));
    EXPECT_FLOAT_EQ(pos().y, 0);
    anim->PanelFadeOut();
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Canvas group not found or missing reference. Cannot fade out"));
    rt.RunFor(1);
    // Without the control the fade-out does not close the panel either: it neither moves nor
    // deactivates.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(pos().y, 0);
}

}  // namespace
