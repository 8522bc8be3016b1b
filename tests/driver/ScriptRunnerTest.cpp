/*
 * Checks the script runner itself: starting the scene, advancing frames, waiting, reading the log,
 * printing the tree, screenshots, quitting and looking at files. A fixture registers a small scene
 * with a panel, a drawer, a list and a back-key component whose log lines the scripts look for.
 * Tests that need an untouched app make a new Runtime and reuse the fixture's scene builder. Frame
 * counts in the checks follow from a step of 1/60 second, so 0.5 seconds is 30 frames.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/ScriptRunner.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "support/TempHome.h"

using namespace Engine;
using Driver::Options;
using Driver::RunScript;

namespace {

// Closes the panel on the back key; on the main screen the back key quits.
class BackKey : public Component {
public:
    // Set by the fixture's scene. It stays null in the small scene of the quit test, which never
    // sends the back key.
    Object* panel = nullptr;
    void OnStart() override { Log::Info("Back key ready"); }
    void OnUpdate() override {
        // Leaving here on frames without the key also means that a null panel isn't read on them.
        if (!runtime().input().GetKeyDown(Key::Back)) return;
        if (panel->activeSelf()) {
            panel->SetActive(false);
            Log::Info("Panel closed by back");
            // The panel returns by itself after half a second, which gives the waiting steps
            // something to wait for. A second back key within that time finds the panel closed and
            // quits.
            Invoke(0.5, [this] {
                panel->SetActive(true);
                Log::Info("Panel back");
            });
        } else {
            runtime().Quit();
        }
    }
    void OnQuit() override { Log::Info("Quitting"); }
};

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        // The builder runs when a script first starts the app, so its log line is there before any
        // frame has run.
        runtime.sceneManager().AddScene("Main", [](Scene& s) {
            Log::Info("Main scene built");
            auto& main = s.CreateObject("Main");
            main.tag = "Screen";
            auto& panel = main.AddChild("Panel");
            panel.AddChild("Title");
            auto& hiddenParent = main.AddChild("Drawer");
            hiddenParent.AddChild("Item");
            // Item stays active itself and is hidden only through its parent. The messages and the
            // dump tell the two situations apart.
            hiddenParent.SetActive(false);
            auto& list = main.AddChild("List");
            // Three rows share one name so that counts can be tested. The middle one is switched
            // off below, which leaves two rows and two stars active.
            for (int i = 0; i < 3; ++i) list.AddChild("Row").AddChild("Star");
            list.child(1)->SetActive(false);
            main.AddComponent<BackKey>().panel = &panel;
        });
    }

    // Every call uses the same Runtime and adds to the same output, so a second script goes on
    // where the first ended, even after the app has quit.
    Driver::Result Run(const std::string& script) {
        Options o;
        o.output = &out;
        return RunScript(runtime, script, o);
    }

    Runtime runtime;
    std::ostringstream out;
};

TEST_F(SceneFixture, StartsTheFirstSceneAndAdvancesTheClockByFrames) {
    auto r = Run("frames 3\nwait 1.5\nwait 0\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.stepsRun, 3);
    // The waits add 1.5 * 60 = 90 frames and none for `wait 0`; starting the scene adds none
    // either. 93 frames of 1/60 second make 1.55 seconds on the clock.
    EXPECT_EQ(runtime.time().frameCount, 3 + 90);
    EXPECT_NEAR(runtime.time().time, 93.0 / 60.0, 1e-6);
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.exitCode(), 0);
}

// The first key closes the panel and the second, sent before the panel returns, quits the app. If
// one press were seen for two frames, the first would already quit. The last step shows that the
// log can still be read after quitting.
TEST_F(SceneFixture, TheBackKeyIsSeenDuringOneFrameAndTheAppMayQuitOnIt) {
    auto r = Run(
        "expect-log \"Main scene built\"\n"
        "key back\n"
        "expect Main/Panel hidden\n"
        "expect-log \"Panel closed by back\"\n"
        "key back\n"
        "expect-log Quitting\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.quit);
    EXPECT_TRUE(runtime.hasQuit());

    // The quit state belongs to the Runtime, so a new script on it fails at its first `wait`.
    auto after = Run("wait 1\n");
    EXPECT_FALSE(after.ok);
    EXPECT_EQ(after.message, "line 1: wait 1: the app has quit");
}

TEST_F(SceneFixture, QuitRunsTheQuitStepsAndEndsTheRun) {
    auto r = Run("quit\nexpect Main shown\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.message, "line 2: expect Main shown: the app has quit");
    // The result still reports the quit, although a later step failed.
    EXPECT_TRUE(r.quit);

    Runtime other;
    other.sceneManager().AddScene("Main", [](Scene& s) { s.CreateObject("Main").AddComponent<BackKey>(); });
    // Must exist before the run, as it is there to collect the lines logged during it.
    Log::Capture capture;
    auto ok = RunScript(other, "frames 1\nquit\n");
    EXPECT_TRUE(ok.ok) << ok.message;
    EXPECT_TRUE(capture.Contains("Quitting"));
}

TEST_F(SceneFixture, ExpectationsPassOrNameTheLineAndWhy) {
    struct Case {
        const char* script;
        const char* message;  // empty: passes
    } cases[] = {
        {"expect Main/Panel/Title shown\nexpect Main/Drawer hidden\nexpect Main/Drawer/Item hidden", ""},
        {"expect name:Title shown\nexpect name:Item hidden\nexpect Main/Nowhere missing\nexpect name:Nobody missing",
         ""},
        {"expect-count Main/List/Row 2\nexpect-count name:Star 2\nexpect-count Main/List/Row/Star 2\nexpect-count "
         "name:Item 0",
         ""},
        {"\n# comment\nexpect Main/Nowhere shown", "line 3: expect Main/Nowhere shown: target not found"},
        {"expect Main/Drawer/Item shown",
         "line 1: expect Main/Drawer/Item shown: target is hidden (Main/Drawer is inactive)"},
        {"expect Main/Drawer shown", "line 1: expect Main/Drawer shown: target is hidden (inactive)"},
        {"expect name:Item shown", "line 1: expect name:Item shown: target not found"},
        {"expect Main/Panel hidden", "line 1: expect Main/Panel hidden: target is shown"},
        {"expect Main/Nowhere hidden",
         "line 1: expect Main/Nowhere hidden: target not found (use `missing` for an object that must not exist)"},
        {"expect Main/Panel missing", "line 1: expect Main/Panel missing: target exists"},
        {"expect-count name:Row 3", "line 1: expect-count name:Row 3: 2 active object(s) match, expected 3"},
        {"expect-log \"never said\"",
         "line 1: expect-log \"never said\": no log line since the previous expect-log contains \"never said\" (1 "
         "line(s) since, the last: \"Main scene built\")"},
    };
    for (const auto& c : cases) {
        Runtime rt;
        // The same builder on a new Runtime: a panel closed or a log line used up by one case
        // can't affect the next.
        rt.sceneManager().AddScene("Main", runtime.sceneManager().entry(0).build);
        std::ostringstream sink;
        Options o;
        o.output = &sink;
        auto r = RunScript(rt, c.script, o);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(r.ok) << c.script << "\n" << r.message;
        } else {
            EXPECT_FALSE(r.ok) << c.script;
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.exitCode(), 1);
        }
    }
}

// `key back` takes two frames, and the panel closes in the first of them. Its return is due 30
// frames later, in frame 31, which is 29 frames of waiting. The time limits convert the same way:
// 0.2 seconds is 12 frames and 0.1 is 6. An expectation that already holds takes no frame.
TEST_F(SceneFixture, WaitForRunsFramesUntilTheExpectationHoldsOrTheTimeIsUp) {
    struct Case {
        const char* script;
        const char* message;
        int frameCount;  // after the run
    } cases[] = {
        {"key back\nwait-for Main/Panel shown 2\n", "", 2 + 29},
        {"key back\nwait-for-log \"Panel back\"\nexpect Main/Panel shown\n", "", 2 + 29},
        {"wait-for Main/Panel shown\n", "", 0},  // already true: no frame
        {"key back\nwait-for Main/Panel shown 0.2\n",
         "line 2: wait-for Main/Panel shown 0.2: target is hidden (inactive) (after waiting 0.2 s)", 2 + 12},
        {"wait-for-log \"Panel back\" 0.1\n",
         "line 1: wait-for-log \"Panel back\" 0.1: no log line since the previous expect-log contains \"Panel back\" "
         "(2 line(s) since, the last: \"Back key ready\") (after waiting 0.1 s)",
         6},
    };
    for (const auto& c : cases) {
        Runtime rt;
        rt.sceneManager().AddScene("Main", runtime.sceneManager().entry(0).build);
        auto r = RunScript(rt, c.script);
        if (std::string(c.message).empty()) EXPECT_TRUE(r.ok) << c.script << r.message;
        else EXPECT_EQ(r.message, c.message);
        // An exact count shows that waiting stops in the frame where the expectation comes true,
        // or as soon as the time is up.
        EXPECT_EQ(rt.time().frameCount, c.frameCount) << c.script;
    }
}

// A match moves the reading position past the matched line, and later steps search only what
// follows.
TEST_F(SceneFixture, ExpectLogReadsTheLogInOrderAndNeverMatchesALineTwice) {
    auto inOrder = Run("frames 1\nexpect-log \"scene built\"\nexpect-log \"Back key ready\"\n");
    EXPECT_TRUE(inOrder.ok) << inOrder.message;

    Runtime again;
    again.sceneManager().AddScene("Main", runtime.sceneManager().entry(0).build);
    auto twice = RunScript(again, "frames 1\nexpect-log \"Back key ready\"\nexpect-log \"Back key ready\"\n");
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.line, 3);
    // The matched line was the last one logged, so nothing is left to search.
    EXPECT_NE(twice.message.find("(0 line(s) since)"), std::string::npos) << twice.message;

    Runtime reversed;
    reversed.sceneManager().AddScene("Main", runtime.sceneManager().entry(0).build);
    // "Back key ready" is logged after "scene built", so matching it first puts the other line
    // behind the reading position.
    auto r = RunScript(reversed, "frames 1\nexpect-log \"Back key ready\"\nexpect-log \"scene built\"\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 3);
}

// The dump lists inactive objects too, but marks only those switched off themselves, so Item under
// the drawer carries no mark. A dump of one target begins again at no indent. Comparing the whole
// output also shows that log lines don't go into it.
TEST_F(SceneFixture, DumpPrintsTheTreeWithTagsAndActiveFlags) {
    auto r = Run("dump\ndump Main/Drawer\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out.str(),
              "Main #Screen [BackKey]\n"
              "  Panel\n"
              "    Title\n"
              "  Drawer (inactive)\n"
              "    Item\n"
              "  List\n"
              "    Row\n"
              "      Star\n"
              "    Row (inactive)\n"
              "      Star\n"
              "    Row\n"
              "      Star\n"
              "Drawer (inactive)\n"
              "  Item\n");
    auto missing = Run("dump Main/Nowhere");
    EXPECT_EQ(missing.message, "line 1: dump Main/Nowhere: target not found");
}

// Without a hook a screenshot is only a warning and the script goes on, so the same script can run
// with or without a window.
TEST_F(SceneFixture, ScreenshotsAreSkippedHeadlessAndTakenThroughTheHook) {
    auto headless = Run("screenshot shots/start.png\nframes 1\n");
    ASSERT_TRUE(headless.ok) << headless.message;
    ASSERT_EQ(headless.warnings.size(), 1u);
    EXPECT_EQ(headless.warnings[0], "line 1: screenshot shots/start.png: skipped: screenshots need the window");
    EXPECT_NE(out.str().find("warning: line 1:"), std::string::npos);

    std::vector<std::string> taken;
    Options o;
    o.output = &out;
    // The hook returns an empty string for success or the reason for failure. That reason ends up
    // in the step's message.
    o.screenshot = [&](const std::filesystem::path& p) {
        taken.push_back(p.string());
        return p.extension() == ".png" ? std::string() : std::string("only PNG files");
    };
    auto windowed = RunScript(runtime, "screenshot a.png\nscreenshot b.bmp\n", o);
    // The hook was also called for the file it refused.
    EXPECT_EQ(taken, (std::vector<std::string>{"a.png", "b.bmp"}));
    EXPECT_EQ(windowed.message, "line 2: screenshot b.bmp: only PNG files");
}

TEST_F(SceneFixture, FramesCallTheFrameHookAndTheEchoNamesEachStep) {
    int frames = 0;
    Options o;
    o.afterFrame = [&] { ++frames; };
    o.output = &out;
    o.echo = true;
    auto r = RunScript(runtime, "frames 2\n# the panel\nwait 0.05  # three frames\nkey back\n", o);
    ASSERT_TRUE(r.ok) << r.message;
    // The `frames` step gives 2, the wait 0.05 * 60 = 3 and the key 2.
    EXPECT_EQ(frames, 2 + 3 + 2);
    // Steps are echoed without their comments, and a line that is only a comment isn't echoed, yet
    // the numbers still match the script.
    EXPECT_EQ(out.str(), "> line 1: frames 2\n> line 3: wait 0.05\n> line 4: key back\n");
}

// Unquoted values are compared by meaning, so 7.0 equals the stored 7 and Ada equals the string. A
// quoted value is a string, so "7" doesn't match the number. An index past the end of the list is
// a missing member, even when null is expected. `contains` searches the raw text of the file,
// quotes included. Absolute paths and paths that climb out with .. are refused before the file is
// looked for.
TEST(ScriptFileTest, ExpectFileReadsFilesUnderTheHome) {
    TestSupport::TempHome home;
    // An output stream creates a file but not its directories, so they must exist first.
    std::filesystem::create_directories(home.data() / "1");
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before a script reads it.
    std::ofstream(home.data() / "1" / "data.json")
        << R"({"profileName":"Ada","weeklyGoal":7,"addedTasksList":[{"taskId":"t1","wednesdayStar":true}]})";
    std::ofstream(home.path() / "notes.txt") << "not json";

    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect-file data/1/data.json json /addedTasksList/0/wednesdayStar true\n"
         "expect-file data/1/data.json json /profileName Ada\n"
         "expect-file data/1/data.json json /profileName \"Ada\"\n"
         "expect-file data/1/data.json json /weeklyGoal 7.0\n"
         "expect-file data/1/data.json contains \"\\\"taskId\\\":\\\"t1\\\"\"\n"
         "expect-file data/1/data.json exists\n"
         "expect-file data/2/data.json missing\n",
         ""},
        {"expect-file data/1/data.json json /addedTasksList/0/wednesdayStar false",
         "line 1: expect-file data/1/data.json json /addedTasksList/0/wednesdayStar false: "
         "/addedTasksList/0/wednesdayStar is true, expected false"},
        {"expect-file data/1/data.json json /weeklyGoal \"7\"",
         "line 1: expect-file data/1/data.json json /weeklyGoal \"7\": /weeklyGoal is 7, expected \"7\""},
        {"expect-file data/1/data.json json /addedTasksList/3 null",
         "line 1: expect-file data/1/data.json json /addedTasksList/3 null: the file has no member /addedTasksList/3"},
        {"expect-file data/2/data.json exists", "line 1: expect-file data/2/data.json exists: no such file"},
        {"expect-file data/1/data.json missing", "line 1: expect-file data/1/data.json missing: the file exists"},
        {"expect-file notes.txt json /a 1", "line 1: expect-file notes.txt json /a 1: the file is not JSON"},
        {"expect-file ../elsewhere.json exists",
         "line 1: expect-file ../elsewhere.json exists: the path must stay inside the app's home"},
        {"expect-file /etc/passwd exists",
         "line 1: expect-file /etc/passwd exists: the path must be relative to the app's home"},
    };
    for (const auto& c : cases) {
        Runtime rt;
        rt.sceneManager().AddScene("Main", [](Scene& s) { s.CreateObject("Main"); });
        auto r = RunScript(rt, c.script);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(r.ok) << r.message;
        } else {
            EXPECT_EQ(r.message, c.message);
        }
    }
}

TEST(ScriptFileTest, ScriptsAreReadFromFilesAndRunsThatCannotStartFail) {
    TestSupport::TempHome home;
    auto file = home.path() / "smoke.script";
    std::ofstream(file) << "frames 2\nexpect Main/Missing shown\n";
    Runtime rt;
    rt.sceneManager().AddScene("Main", [](Scene& s) { s.CreateObject("Main"); });
    auto r = Driver::RunScriptFile(rt, file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    // A script run from a file has the file's path before the usual message.
    EXPECT_EQ(r.message, file.string() + ": line 2: expect Main/Missing shown: target not found");

    auto none = Driver::RunScriptFile(rt, home.path() / "none.script");
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.message.find("the script cannot be read"), std::string::npos);

    Options stopped;
    // With a step of 0 the clock would stand still and `wait 1` could never end, so the run is
    // refused before its first step. The message therefore has no line number.
    stopped.frameStep = 0;
    auto still = RunScript(rt, "wait 1", stopped);
    EXPECT_FALSE(still.ok);
    EXPECT_EQ(still.message, "the frame step must be a time above 0, not 0");

    // Without a registered scene there is nothing to start, and the run fails before any step.
    Runtime empty;
    auto noScene = RunScript(empty, "frames 1");
    EXPECT_FALSE(noScene.ok);
    EXPECT_NE(noScene.message.find("the app could not start scene 0"), std::string::npos) << noScene.message;
}

}  // namespace
