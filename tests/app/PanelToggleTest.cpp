/*
 * Taps toggle buttons in a small scene and checks which panels are active, how far a fade has
 * gone, which click sound came last and what the static PanelToggle::currentPanel holds. SetUp
 * builds the scene, starts the runtime and runs one frame. The tests then act through Tap, which
 * also runs a frame, and move animations on with RunFor. Plain toggles open and close their own
 * panel, while exclusive ones replace each other's panel through the shared currentPanel.
 */
#include <gtest/gtest.h>

#include "FeedbackTestSupport.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "app/widgets/PanelToggle.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace {

using Engine::Object;
using FeedbackTest::Build;
using Larkspur::PanelOpenCloseAnim;
using Larkspur::Audio::AppClips;
using Larkspur::Utility::PanelToggle;

// Panels on one canvas, the toggles' buttons on a canvas drawn above them:
// - "Settings" (animated, fade time 0.5 s) behind a plain toggle that hides "ChartList";
// - "Help" (not animated) behind a plain toggle;
// - "Guide" (animated) and "About" behind two exclusive toggles that hide "NavBar".
class PanelToggleTest : public FeedbackTest::FeedbackFixture {
protected:
    Engine::Runtime rt;
    // Initialised from rt, so rt has to stay declared above it.
    Engine::EventSystem& events = rt.AddSystem<Engine::EventSystem>(rt);
    Object *settings = nullptr, *help = nullptr, *guide = nullptr, *about = nullptr;
    Object *chartList = nullptr, *navBar = nullptr;

    static Object& Panel(Object& canvas, const std::string& name, bool animated) {
        auto& p = canvas.AddChild(name);
        p.rect.Fill();
        if (animated) {
            p.AddComponent<Engine::CanvasGroup>();
            p.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.5f;
        }
        // Panels start closed, so the first tap on a toggle is an opening one.
        p.SetActive(false);
        return p;
    }
    static PanelToggle& Toggle(Object& canvas, const std::string& name, float x, Object& panel, bool basic,
                               std::vector<Engine::Ref<Object>> hide) {
        auto& o = Build::Box(canvas, name, x, 50);
        o.AddComponent<Engine::Button>();
        auto& t = o.AddComponent<PanelToggle>();
        t.toPanel = &panel;
        t.basicToggle = basic;
        t.hidePanels = std::move(hide);
        return t;
    }
    void SetUp() override {
        FeedbackFixture::SetUp();
        rt.sceneManager().AddScene("Main", [this](Engine::Scene& s) {
            Build::SharedSource(s);
            Build::Managers(s);
            auto& panels = Build::Canvas(s);
            chartList = &panels.AddChild("ChartList");
            navBar = &panels.AddChild("NavBar");
            settings = &Panel(panels, "Settings", true);
            help = &Panel(panels, "Help", false);
            guide = &Panel(panels, "Guide", true);
            about = &Panel(panels, "About", false);
            auto& buttons = s.CreateObject("Buttons");
            // An open panel fills its canvas; the higher order keeps the buttons on top, so a
            // second tap still reaches them.
            buttons.AddComponent<Engine::Canvas>().sortingOrder = 1;
            // The panels must exist by now, because their pointers are dereferenced here.
            Toggle(buttons, "SettingsButton", 0, *settings, true, {chartList});
            Toggle(buttons, "HelpButton", 110, *help, true, {});
            Toggle(buttons, "GuideButton", 220, *guide, false, {navBar});
            Toggle(buttons, "AboutButton", 330, *about, false, {navBar});
        });
        rt.Start();
        rt.Frame();
    }
    // A failed ASSERT_NE leaves only this helper; the calling test carries on.
    void Tap(const std::string& button) {
        Object* b = rt.FindObject("Buttons/" + button);
        ASSERT_NE(b, nullptr);
        events.Tap(events.ScreenCenter(*b));
        rt.Frame();
    }
    std::string LastClip() {
        auto clips = Engine::AudioSystem::Of(rt).PlayedClips();
        return clips.empty() ? "" : clips.back();
    }
    // Only for panels built as animated, Settings and Guide; the others have no CanvasGroup, and
    // the pointer is not checked.
    static float Alpha(const Object& panel) { return panel.GetComponent<Engine::CanvasGroup>()->alpha; }
};

TEST_F(PanelToggleTest, APlainToggleFadesAnOpenAnimatedPanelOutAndShowsItsHiddenPanelsAtOnce) {
    Tap("SettingsButton");
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_FALSE(chartList->activeSelf());
    EXPECT_EQ(LastClip(), AppClips::NormalClick);
    // Longer than the 0.5 s fade, so the panel is fully opaque before it is closed.
    rt.RunFor(0.6);
    EXPECT_FLOAT_EQ(Alpha(*settings), 1);

    Tap("SettingsButton");
    EXPECT_TRUE(chartList->activeSelf());
    EXPECT_EQ(LastClip(), AppClips::BackClick);
    EXPECT_TRUE(settings->activeSelf()) << "still fading out";
    // About halfway through the 0.5 s fade, so alpha must lie strictly between 0 and 1.
    rt.RunFor(0.25);
    EXPECT_TRUE(settings->activeSelf());
    EXPECT_LT(Alpha(*settings), 1);
    EXPECT_GT(Alpha(*settings), 0);
    // 0.25 + 0.3 = 0.55 s is past the fade time, and only now does the panel become inactive.
    rt.RunFor(0.3);
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(chartList->activeSelf());
    // The other toggles' shared panel is untouched by plain toggles.
    EXPECT_FALSE(PanelToggle::currentPanel);
}

TEST_F(PanelToggleTest, APlainToggleFlipsAPanelWithoutAnimation) {
    Tap("HelpButton");
    EXPECT_TRUE(help->activeSelf());
    EXPECT_EQ(LastClip(), AppClips::NormalClick);
    // Checked without RunFor: with no fade to wait for, the panel is inactive right after the tap.
    Tap("HelpButton");
    EXPECT_FALSE(help->activeSelf());
    EXPECT_EQ(LastClip(), AppClips::BackClick);
}

TEST_F(PanelToggleTest, ExclusiveTogglesShareOneCurrentPanel) {
    Tap("GuideButton");
    EXPECT_TRUE(guide->activeSelf());
    EXPECT_FALSE(navBar->activeSelf());
    EXPECT_EQ(PanelToggle::currentPanel.get(), guide);
    EXPECT_EQ(LastClip(), AppClips::NormalClick);
    rt.RunFor(0.6);

    Tap("AboutButton");
    EXPECT_FALSE(guide->activeSelf()) << "closed at once, without its animation";
    EXPECT_TRUE(about->activeSelf());
    EXPECT_EQ(PanelToggle::currentPanel.get(), about);

    Tap("GuideButton");
    rt.RunFor(0.6);
    EXPECT_FLOAT_EQ(Alpha(*guide), 1);
    // Its own panel again: closed and opened, so the opening plays once more.
    Tap("GuideButton");
    EXPECT_TRUE(guide->activeSelf());
    EXPECT_FALSE(about->activeSelf());
    // Alpha was 1 before this tap and only one frame has run since, so a low value shows that the
    // fade-in restarted from the beginning.
    EXPECT_LT(Alpha(*guide), 0.5f);
    // Four taps, one clip each: closing the previous panel adds no sound of its own.
    EXPECT_EQ(Engine::AudioSystem::Of(rt).PlayedClips().size(), 4u);
}

}  // namespace
