/*
 * Plays an animated panel through driver scripts, to check that steps see the panel as it is at
 * that moment of its animation. One button activates the panel, which starts its opening; the
 * panel's own button starts the fade-out that ends with the panel inactive. The fixture registers
 * the scene and runs each script on one Runtime, and the waits in the scripts are chosen around
 * the fade time of 0.5 seconds.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "app/widgets/PanelOpenCloseAnim.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include "support/UiBox.h"

using namespace Engine;
using Larkspur::PanelOpenCloseAnim;

namespace {

using TestSupport::Box;

Button& ButtonBox(Object& parent, const std::string& name, Rect r) {
    auto& o = Box(parent, name, r);
    o.AddComponent<Image>();
    return o.AddComponent<Button>();
}

// A screen whose button opens an animated panel; the panel's close button closes it the way
// the app closes panels, with the fade-out.
void BuildMain(Scene& s) {
    auto& main = s.CreateObject("Main");
    main.AddComponent<Canvas>();
    auto& panel = main.AddChild("Panel");
    panel.rect.Fill();
    panel.AddComponent<Image>();
    panel.AddComponent<CanvasGroup>();
    auto& anim = panel.AddComponent<PanelOpenCloseAnim>();
    anim.fadeTime = 0.5f;
    anim.yPos = -1000;
    // The handler keeps a reference to the component, which holds as long as the panel exists. The
    // panel is deactivated on closing, not destroyed, so it can be opened again.
    ButtonBox(panel, "CloseButton", {170, 600, 200, 100}).onClick.Subscribe([&anim] {
        Log::Info("Closing the panel");
        anim.PanelFadeOut();
    });
    // The scene starts with the panel closed. Activating it is all the open button does; the
    // animation follows from that.
    panel.SetActive(false);
    ButtonBox(main, "OpenButton", {170, 50, 200, 100}).onClick.Subscribe([&panel] { panel.SetActive(true); });
}

struct PanelScriptTest : ::testing::Test {
    Runtime rt;
    std::ostringstream out;
    void SetUp() override {
        rt.AddSystem<EventSystem>(rt);
        rt.sceneManager().AddScene("Main", BuildMain);
    }
    Driver::Result Run(const char* script) {
        Driver::Options o;
        o.output = &out;
        return Driver::RunScript(rt, script, o);
    }
};

// After the close tap, 0.4 seconds is less than the fade time, so the panel must still be shown;
// 0.15 more makes 0.55 and it must be gone.
TEST_F(PanelScriptTest, APanelOpensByItselfAndClosesWithItsFadeOut) {
    const auto r = Run(
        "tap Main/OpenButton\n"
        "expect Main/Panel shown\n"
        "wait 0.6                     # the opening animation has run: the close button is in place\n"
        "tap Main/Panel/CloseButton\n"
        "expect-log \"Closing the panel\"\n"
        "wait 0.4\n"
        "expect Main/Panel shown      # still fading out\n"
        "wait 0.15\n"
        "expect Main/Panel hidden\n"
        "tap Main/OpenButton\n"
        "wait 1\n"
        "expect Main/Panel shown      # opened again and left open\n");
    EXPECT_TRUE(r.ok) << r.message << "\n" << out.str();
    auto* group = rt.FindObject("Main/Panel")->GetComponent<CanvasGroup>();
    // The fade-out lowered the alpha, so a value of 1 shows that the second opening restored it.
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

// With no wait between the taps, the second step must fail instead of pressing a button that can't
// be seen yet.
TEST_F(PanelScriptTest, ThePanelIsStillRisingRightAfterItOpens) {
    // Its close button starts far below its place and only reaches it with the animation.
    const auto r = Run(
        "tap Main/OpenButton\n"
        "tap Main/Panel/CloseButton\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2) << r.message;
    EXPECT_NE(r.message.find("off the screen"), std::string::npos) << r.message;
}

}  // namespace
