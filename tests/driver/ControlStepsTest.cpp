/*
 * Runs short driver scripts against one small form built in memory, one control or a pair at a
 * time, and compares how each ends: right through, or stopped with an exact message. The form's
 * callbacks write to the log, so a script can check that a control announced its change as well as
 * that its value moved. A last test builds the same form in its own runtime, changes three
 * controls and looks for their new state in the dumped text.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include "support/UiBox.h"
#include "tests/driver/StepCase.h"

using namespace Engine;
using Driver::Options;
using Driver::RunScript;

namespace {

using TestSupport::Box;

// Returns the text so that the dropdown and the name field can use it as their display. Scripts
// reach it by its object name, as in Form/Day/Label.
Text& Label(Object& parent, const std::string& text) {
    auto& l = parent.AddChild("Label");
    l.rect.Fill();
    auto& t = l.AddComponent<Text>();
    t.text = text;
    // The label covers its whole control, so it is kept out of hit tests and the pointer meets the
    // control's image instead.
    t.raycastTarget = false;
    return t;
}

// A settings form: a sound switch, a goal slider, a day dropdown and a name field, each
// logging its changes; a locked switch and a read-only field.
void BuildForm(Scene& s) {
    // The root of every path in the scripts; renaming it breaks them all, and the messages that
    // quote those paths.
    auto& form = s.CreateObject("Form");
    form.AddComponent<Canvas>();

    auto& sound = Box(form, "Sound", {0, 900, 100, 50});
    sound.AddComponent<Image>();
    Label(sound, "Sound");
    // BoolText writes True or False with a capital, which the expect-log steps match, while the
    // value steps take true and false in small letters.
    sound.AddComponent<Toggle>().onValueChanged.Subscribe([](bool on) { Log::Info("Sound {0}", BoolText(on)); });

    auto& locked = Box(form, "Locked", {200, 900, 100, 50});
    locked.AddComponent<Image>();
    locked.AddComponent<Toggle>().interactable = false;

    auto& goal = Box(form, "Goal", {20, 800, 500, 40});
    goal.AddComponent<Image>();
    auto& slider = goal.AddComponent<Slider>();
    // With whole numbers from 1 to 7, a slide to 9 is refused for its range and one to 2.5 for its
    // fraction.
    slider.minValue = 1;
    slider.maxValue = 7;
    slider.wholeNumbers = true;
    slider.fillRect = &Box(goal, "Fill", {0, 0, 0, 0});
    // The case that expects 4 has this start value quoted back to it.
    slider.SetValueWithoutNotify(3);
    // The g format prints 6 as "6", without trailing zeros, as the log steps expect.
    slider.onValueChanged.Subscribe([](float v) { Log::Info("Goal {0:g}", v); });

    auto& day = Box(form, "Day", {100, 600, 200, 40});
    day.AddComponent<Image>();
    auto& caption = Label(day, "");
    auto& dropdown = day.AddComponent<Dropdown>();
    dropdown.captionText = &caption;
    // Options count from 0: Wednesday is 2, so choosing 3 is refused although there are three.
    // With nothing chosen here, Monday (0) is the start.
    dropdown.AddOptions({"Monday", "Tuesday", "Wednesday"});
    dropdown.onValueChanged.Subscribe([](int v) { Log::Info("Day {0}", v); });

    auto& name = Box(form, "Name", {0, 400, 300, 50});
    name.AddComponent<Image>();
    auto& nameText = Label(name, "");
    auto& field = name.AddComponent<InputField>();
    field.textComponent = &nameText;
    field.contentType = InputField::ContentType::Name;
    // This text keeps its small n, whereas "ada lovelace" typed by a script comes out as "Ada
    // Lovelace".
    field.SetTextWithoutNotify("Old name");
    // Logs the finished text when editing ends, not each change on the way.
    field.onEndEdit.Subscribe([](const std::string& t) { Log::Info("Name edited: {0}", t); });

    auto& fixed = Box(form, "Fixed", {0, 300, 300, 50});
    fixed.AddComponent<Image>();
    fixed.AddComponent<InputField>().readOnly = true;
}

using Case = TestSupport::StepCase;

class ControlStepsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ControlStepsTest, RunsOrStopsWithTheLineAndWhy) {
    TestSupport::ExpectScriptEndsAsTheCaseSays(GetParam(), "Form", BuildForm);
}

// The second string is the whole expected message: line number, the step as written, then the
// reason; it is empty when the script should succeed. Steps within a case share one form, so the
// second "slide Form/Goal 1" meets a slider already at 1. A value asked of Form/Day/Label is
// answered by the dropdown above it, but Form gets no answer from the controls below it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ControlStepsTest,
    ::testing::Values(
        Case{"expect Form/Sound value false\n"
             "toggle Form/Sound\n"
             "expect Form/Sound value true\n"
             "expect-log \"Sound True\"\n"
             "toggle text:Sound\n"  // its label: the tap lands on the toggle
             "expect Form/Sound value false\n"
             "expect-log \"Sound False\"\n",
             ""},
        Case{"toggle Form/Locked", "line 1: toggle Form/Locked: not interactable"},
        Case{"toggle Form/Goal", "line 1: toggle Form/Goal: target is not a toggle"},
        Case{"expect Form/Sound value on", "line 1: expect Form/Sound value on: a toggle's value is true or false"},
        Case{"expect Form/Sound value true", "line 1: expect Form/Sound value true: the toggle is off"},

        Case{"slide Form/Goal 6\nexpect Form/Goal value 6\nexpect-log \"Goal 6\"\n"
             "slide Form/Goal 1\nexpect Form/Goal value 1\n"
             "slide Form/Goal 1\nexpect Form/Goal value 1\n",
             ""},
        Case{"slide Form/Goal 9", "line 1: slide Form/Goal 9: 9 is outside the slider's range (1 to 7)"},
        Case{"slide Form/Goal 2.5", "line 1: slide Form/Goal 2.5: the slider takes whole numbers"},
        Case{"expect Form/Goal value 4", "line 1: expect Form/Goal value 4: the slider is at 3, expected 4"},

        Case{"choose Form/Day 2\nexpect Form/Day value 2\nexpect Form/Day/Label text Wednesday\n"
             "expect-log \"Day 2\"\n"
             "choose Form/Day \"Tuesday\"\nexpect Form/Day value \"Tuesday\"\n"
             "expect-count name:Blocker 0\n",  // the list closed after the choice
             ""},
        Case{"choose Form/Day 3", "line 1: choose Form/Day 3: the dropdown has 3 option(s)"},
        Case{"choose Form/Day \"Sunday\"",
             "line 1: choose Form/Day \"Sunday\": the dropdown has no option \"Sunday\" (it has \"Monday\", "
             "\"Tuesday\", \"Wednesday\")"},
        Case{"expect Form/Day value 1", "line 1: expect Form/Day value 1: option 0 (\"Monday\") is chosen, expected 1"},

        Case{"expect Form/Name value \"Old name\"\n"
             "type Form/Name \"ada lovelace\"\n"
             "expect Form/Name value \"Ada Lovelace\"\n"  // the field's own rules apply, as for a user
             "expect-log \"Name edited: Ada Lovelace\"\n"
             "expect text:\"Ada Lovelace\" shown\n"
             "type Form/Name \"\"\n"
             "expect Form/Name value \"\"\n",
             ""},
        Case{"type Form/Fixed \"x\"", "line 1: type Form/Fixed \"x\": the input field is read-only"},
        Case{"type Form/Sound \"x\"", "line 1: type Form/Sound \"x\": target is not an input field"},
        Case{"expect Form/Name value \"New\"",
             "line 1: expect Form/Name value \"New\": the field holds \"Old name\", expected \"New\""},
        Case{"expect Form/Day/Label value 1",
             "line 1: expect Form/Day/Label value 1: option 0 (\"Monday\") is chosen, expected 1"},
        Case{"expect Form value 1",
             "line 1: expect Form value 1: target has no value (not a toggle, slider, dropdown or input field)"}));

TEST(ControlStepsDumpTest, TheDumpShowsEachControlsState) {
    Runtime rt;
    rt.sceneManager().AddScene("Form", BuildForm);
    std::ostringstream out;
    Options o;
    o.output = &out;
    auto r = RunScript(rt, "toggle Form/Sound\nslide Form/Goal 6\nchoose Form/Day 2\ndump\n", o);
    ASSERT_TRUE(r.ok) << r.message;
    const std::string dump = out.str();
    // Each line is searched for separately, so their order is free. The leading spaces and the
    // closing newline still matter: extra words after "Toggle on]" would fail the match.
    for (const char* line :
         {"  Sound [Image, Toggle on]\n", "  Locked [Image, Toggle off not interactable]\n",
          "  Goal [Image, Slider 6]\n", "  Day [Image, Dropdown 2]\n", "  Name \"Old name\" [Image, InputField]\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
}

}  // namespace
