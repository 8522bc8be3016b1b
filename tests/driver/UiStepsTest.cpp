/*
 * Runs driver scripts on a screen of buttons and checks both the steps that work and the exact
 * message of those that stop. BuildMain lays out one object for each reason a tap can be refused,
 * next to a button that opens a panel and one that closes it. Clicks and holds leave log lines,
 * and the scripts read these with expect-log, so the handlers' wording is part of what is tested.
 * The last test runs a script by hand to look at frames, the click count and the dump.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "support/UiBox.h"
#include "tests/driver/StepCase.h"

using namespace Engine;
using Driver::Options;
using Driver::RunScript;

namespace {

// Logs how long it was pressed.
class HoldProbe : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // The runtime's time at the last press; it means something only between a press and its
    // release.
    double downAt = 0;
    void OnPointerDown(const PointerEventData&) override { downAt = runtime().time().time; }
    void OnPointerUp(const PointerEventData&) override {
        // Both ends are read from the runtime's own clock, so the length follows the frames the
        // driver runs. The two decimals are what the scripts compare, as in "Held for 1.20 s".
        Log::Info("Held for {0:.2f} s", runtime().time().time - downAt);
    }
};

using TestSupport::Box;

// An empty label makes no child at all. labelTakesHits decides which object a press on the label
// lands on: the label itself, from which the click bubbles to the button, or the button directly.
Button& ButtonBox(Object& parent, const std::string& name, Rect r, const std::string& label = {},
                  bool labelTakesHits = true) {
    auto& o = Box(parent, name, r);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    if (!label.empty()) {
        auto& l = o.AddChild("Label");
        // The label takes up the whole button, so its centre, where a tap on it is aimed, is the
        // button's centre too.
        l.rect.Fill();
        auto& t = l.AddComponent<Text>();
        t.text = label;
        t.raycastTarget = labelTakesHits;
    }
    // This handler is subscribed before those a caller adds to the returned button, so one click
    // can log "Clicked OpenButton" as well as "Panel opened".
    b.onClick.Subscribe([&o] { Log::Info("Clicked {0}", o.name); });
    return b;
}

// A screen with a button that opens a panel, and controls that a tap cannot work.
void BuildMain(Scene& s) {
    auto& main = s.CreateObject("Main");
    main.AddComponent<Canvas>();
    auto& panel = Box(main, "Panel", {0, 500, 540, 400});
    panel.AddComponent<Image>();
    // The title is looked up by path, by name and by its text. While the panel is inactive its
    // path is reported as hidden, but a search for its text finds nothing.
    Box(panel, "Title", {0, 300, 540, 100}).AddComponent<Text>().text = "Give Stars!";
    // The label takes no hits here, the opposite of OpenButton, so that the scripts tap a text of
    // each kind.
    ButtonBox(panel, "CloseButton", {0, 0, 200, 100}, "Close", false).onClick.Subscribe([&panel] {
        panel.SetActive(false);
    });
    // Starts closed: a script has to tap OpenButton before anything in the panel can be used.
    panel.SetActive(false);
    ButtonBox(main, "OpenButton", {0, 0, 100, 100}, "Open").onClick.Subscribe([&panel] {
        panel.SetActive(true);
        Log::Info("Panel opened");
    });
    ButtonBox(main, "CoveredButton", {100, 0, 100, 100});
    // The same rect as the button and added after it, so it lies on top and takes the hit. It has
    // neither a text nor a control, which the failing "text" and "interactable" checks rely on.
    Box(main, "Cover", {100, 0, 100, 100}).AddComponent<Image>();
    ButtonBox(main, "LockedButton", {200, 0, 100, 100}).interactable = false;
    auto& group = Box(main, "Group", {300, 0, 100, 100});
    // The button inside is interactable by itself; the group alone forbids it, and the message
    // says so.
    group.AddComponent<CanvasGroup>().interactable = false;
    ButtonBox(group, "GroupButton", {0, 0, 100, 100});
    auto& hold = Box(main, "HoldButton", {400, 0, 100, 100});
    // The picture gives the pointer something to hit; the probe has no graphic of its own.
    hold.AddComponent<Image>();
    hold.AddComponent<HoldProbe>();
    // The centre is at x 600 + 50 = 650, beyond a screen 540 wide.
    ButtonBox(main, "Offscreen", {600, 0, 100, 100});
    // A root without a Canvas, so its child exists but cannot be tapped.
    s.CreateObject("Loose").AddChild("Thing");
}

using Case = TestSupport::StepCase;

// Carries no state: each case builds the scene anew, so a panel opened by one script is closed
// again for the next.
class UiStepsTest : public ::testing::TestWithParam<Case> {};

TEST_P(UiStepsTest, RunsOrStopsWithTheLineAndWhy) {
    TestSupport::ExpectScriptEndsAsTheCaseSays(GetParam(), "Main", BuildMain);
}

// An empty message means that the script must pass. expect-log looks only at lines since the
// previous expect-log, and a failing one tells how many there were and quotes the last.
INSTANTIATE_TEST_SUITE_P(
    Scripts, UiStepsTest,
    ::testing::Values(
        Case{"tap Main/OpenButton\n"
             "expect-log \"Clicked OpenButton\"\n"
             "expect Main/Panel shown\n"
             "expect-log \"Panel opened\"\n"
             "expect Main/Panel/Title text \"Give Stars!\"\n"
             "expect name:Title text \"Give Stars!\"\n"
             "expect Main/Panel/CloseButton text Close\n"  // a button reads as its label
             "tap text:Close\n"                            // a label that takes no hits: the tap lands on its button
             "expect Main/Panel hidden\n"
             "tap text:\"Open\"\n"  // a label that takes hits: the click bubbles to its button
             "expect text:\"Give Stars!\" shown\n",
             ""},
        Case{"tap Main/CoveredButton", "line 1: tap Main/CoveredButton: covered by Main/Cover"},
        Case{"tap Main/LockedButton", "line 1: tap Main/LockedButton: not interactable"},
        Case{"tap Main/Group/GroupButton",
             "line 1: tap Main/Group/GroupButton: not interactable (a canvas group forbids it)"},
        Case{"tap Main/Panel/CloseButton",
             "line 1: tap Main/Panel/CloseButton: target is hidden (Main/Panel is inactive)"},
        Case{"tap Main/Offscreen", "line 1: tap Main/Offscreen: target is off the screen (its centre is at 650, 50)"},
        Case{"tap Loose/Thing", "line 1: tap Loose/Thing: target is not on a canvas"},
        Case{"tap Main/NoSuchButton", "line 1: tap Main/NoSuchButton: target not found"},
        Case{"tap text:\"Give Stars!\"", "line 1: tap text:\"Give Stars!\": target not found"},
        Case{"expect Main/Panel/Title text \"Give Stars!\"",
             "line 1: expect Main/Panel/Title text \"Give Stars!\": target is hidden (Main/Panel is inactive)"},
        Case{"tap Main/OpenButton\nexpect Main/Panel/Title text \"Give stars!\"",
             "line 2: expect Main/Panel/Title text \"Give stars!\": text is \"Give Stars!\", expected \"Give stars!\""},
        Case{"expect Main/Cover text \"\"", "line 1: expect Main/Cover text \"\": target shows no text"},
        Case{"expect Main/LockedButton not-interactable\n"
             "expect Main/Group/GroupButton not-interactable\n"
             "expect Main/OpenButton interactable\n"
             "expect Main/OpenButton/Label interactable\n",
             ""},
        Case{"expect Main/LockedButton interactable",
             "line 1: expect Main/LockedButton interactable: target is not interactable"},
        Case{"expect Main/Cover interactable", "line 1: expect Main/Cover interactable: target is not a control"},
        Case{"hold Main/HoldButton 1.2\nexpect-log \"Held for 1.20 s\"", ""},
        Case{"hold Main/HoldButton 0.5\nexpect-log \"Held for 1.20 s\"",
             "line 2: expect-log \"Held for 1.20 s\": no log line since the previous expect-log contains \"Held for "
             "1.20 s\" (1 line(s) since, the last: \"Held for 0.50 s\")"}));

TEST(UiStepsTest, ATapIsOneClickOverTwoFramesAndTheDumpShowsTexts) {
    Runtime rt;
    rt.sceneManager().AddScene("Main", BuildMain);  // no event system: the driver brings one
    // Has to exist before the script runs, as the clicks are counted from what it collects.
    Log::Capture capture;
    std::ostringstream out;
    Options o;
    o.output = &out;
    auto r = RunScript(rt, "tap Main/OpenButton\ndump Main/Panel\n", o);
    ASSERT_TRUE(r.ok) << r.message;
    // The tap takes both frames, and the dump after it runs none.
    EXPECT_EQ(rt.time().frameCount, 2);
    int clicks = 0;
    // The comparison adds 1 for each matching entry, so a click delivered twice would show as 2.
    for (const auto& e : capture.Entries()) clicks += e.message == "Clicked OpenButton";
    EXPECT_EQ(clicks, 1);
    // Each level is indented by two spaces, a text stands in quotes and the components in
    // brackets. The button's own line has no text: its label is listed as its child, although
    // "expect ... text" reads a button as its label.
    EXPECT_EQ(out.str(),
              "Panel [Image]\n"
              "  Title \"Give Stars!\" [Text]\n"
              "  CloseButton [Image, Button]\n"
              "    Label \"Close\" [Text]\n");
}

}  // namespace
