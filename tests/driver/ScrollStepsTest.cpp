/*
 * Runs driver scripts against a scroll view and checks that out-of-view targets are refused, that
 * scroll-to, drag and scroll bring them in, and that a drag does not click. BuildList makes the
 * scene and each row logs its own clicks, which the scripts read back with expect-log. Each case
 * gets a runtime of its own, so no scroll position carries over.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include "support/UiBox.h"
#include "tests/driver/StepCase.h"

using namespace Engine;
using Driver::Options;
using Driver::RunScript;

namespace {

using TestSupport::Box;

// A 300-high list at the bottom of the screen over ten 100-high rows of buttons.
void BuildList(Scene& s) {
    auto& main = s.CreateObject("Main");
    main.AddComponent<Canvas>();
    Object& view = Box(main, "List", {0, 0, 500, 300});
    view.AddComponent<Image>();
    view.AddComponent<RectMask>();
    Object& content = view.AddChild("Content");
    // Anchored to the view's top edge with its pivot there too, the content grows downwards and
    // Row0 is what shows first.
    content.rect.anchorMin = {0, 1};
    content.rect.anchorMax = {1, 1};
    content.rect.pivot = {0.5f, 1};
    // No extra width means as wide as the view; the fitter sets the height to the rows' total of
    // 1000.
    content.rect.sizeDelta = {0, 0};
    content.AddComponent<VerticalLayoutGroup>();
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) {
        auto& row = Box(content, "Row" + std::to_string(i), {0, 0, 500, 100});
        row.AddComponent<Image>();
        // The reference is bound to the row's object, not to the loop's variable, so it is still
        // good when a click comes later.
        row.AddComponent<Button>().onClick.Subscribe([&row] { Log::Info("Clicked {0}", row.name); });
    }
    view.AddComponent<ScrollRect>().content = &content;
    // A target outside the list, for the scroll-to that must be refused.
    Box(main, "Header", {0, 800, 500, 100}).AddComponent<Image>();
}

using Case = TestSupport::StepCase;

// Carries no state: the script and its expected end come in as the parameter.
class ScrollStepsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScrollStepsTest, RunsOrStopsWithTheLineAndWhy) {
    TestSupport::ExpectScriptEndsAsTheCaseSays(GetParam(), "Main", BuildList);
}

// The list shows 300 of 1000 units. Row7 starts 700 below the top, so it is out of view at first.
// A drag of 250 shows 250 to 550, with Row4's centre at 450; two wheel steps of 30 go back to 190
// to 490, with Row3's centre at 350.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScrollStepsTest,
    ::testing::Values(
        Case{"frames 1\ntap name:Row7",
             "line 2: tap name:Row7: target is scrolled out of view (scroll-to brings it in)"},
        Case{"scroll-to name:Row7\ntap name:Row7\nexpect-log \"Clicked Row7\"\n"
             "scroll-to name:Row9\ntap name:Row9\n"
             "scroll-to name:Row0\ntap name:Row0\nexpect-log \"Clicked Row0\"\n"
             "scroll-to name:Row1\n",  // already in view: nothing to do
             ""},
        Case{"drag Main/List 0 250\ntap name:Row4\nexpect-log \"Clicked Row4\"\n"
             "scroll Main/List 2\ntap name:Row3\n",  // two wheel steps of 30 back towards the top
             ""},
        Case{"drag Main/List 0 250\nexpect-log \"Clicked\"",  // a drag scrolls and clicks nothing
             "line 2: expect-log \"Clicked\": no log line since the previous expect-log contains \"Clicked\" (0 "
             "line(s) since)"},
        Case{"scroll-to Main/Header", "line 1: scroll-to Main/Header: target is not in a scroll view"},
        Case{"drag Main/List 0 x", "line 1: drag Main/List 0 x: \"x\" is not a number"}));

}  // namespace
