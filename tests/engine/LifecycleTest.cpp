/*
 * Pins down the order in which the runtime calls component steps through scene loads, frames,
 * activation, destruction and quitting. Recorder components append each step to a shared journal,
 * which the fixture points at its own log for the length of one test. Tests act on the runtime,
 * then take the log and compare it with the exact sequence expected. Some steps run at once and
 * others wait for a frame, so where Frame is called between two takes is part of what is checked.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/store/Settings.h"
#include "support/TempHome.h"

using namespace Engine;

namespace {

// Recorders are created by the runtime's AddComponent and get no reference to the fixture, so they
// find the log through this pointer. It is null outside a test, and Note then drops the step.
std::vector<std::string>* journal = nullptr;

// Writes every step it receives into the journal as "<label>.<step>".
class Recorder : public Component {
public:
    std::string label;
    void Note(const char* step) {
        if (journal) journal->push_back(label + "." + step);
    }
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnStart() override { Note("OnStart"); }
    void OnUpdate() override { Note("OnUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnQuit() override { Note("OnQuit"); }
};

// The label is set after AddComponent returns, so a step raised inside that call would be logged
// without it. Scene builders and templates can use this because OnCreate comes only after they
// have finished.
Recorder& AddRecorder(Object& o, const std::string& label) {
    auto& r = o.AddComponent<Recorder>();
    r.label = label;
    return r;
}

class LifecycleTest : public ::testing::Test {
protected:
    // Each test's Runtime is a local of the test body and is gone before TearDown, so a step
    // raised while it is destroyed still finds a live log.
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
    // Empties the log as it hands it over, so each check sees only the steps since the last one.
    // Called for its effect alone, it discards setup steps.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
};

TEST_F(LifecycleTest, SceneLoadRunsCreateForAllThenEnableThenLoadedEventThenStartNextFrame) {
    Runtime rt;
    rt.sceneManager().AddScene("Start", [](Scene& s) {
        auto& a = s.CreateObject("A");
        AddRecorder(a, "a");
        auto& b = a.AddChild("B");
        AddRecorder(b, "b");
    });
    // Writes into the same log as the recorders, which places the event among their steps. It has
    // to be subscribed before Start, because the first scene loads inside that call.
    rt.sceneLoaded.Subscribe([&](Scene& s) { log.push_back("loaded:" + s.name()); });
    rt.Start();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.OnCreate", "b.OnCreate", "a.OnEnable", "b.OnEnable", "loaded:Start"}));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnStart", "b.OnStart", "a.OnUpdate", "b.OnUpdate"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectIsCreatedWhenTheObjectFirstBecomesActive) {
    Runtime rt;
    Object* hidden = nullptr;
    rt.sceneManager().AddScene("S", [&](Scene& s) {
        hidden = &s.CreateObject("Hidden");
        AddRecorder(*hidden, "h");
        // Switched off while the scene is still being built, so neither the load nor a whole frame
        // gives it a step.
        hidden->SetActive(false);
    });
    rt.Start();
    rt.Frame();
    EXPECT_TRUE(Take().empty());
    hidden->SetActive(true);
    // Both steps run inside SetActive, before any frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnCreate", "h.OnEnable"}));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnStart", "h.OnUpdate"}));
    hidden->SetActive(false);
    hidden->SetActive(true);
    // Switching off and on again repeats only the disable and enable steps; OnCreate happens once.
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnDisable", "h.OnEnable"}));
}

TEST_F(LifecycleTest, TemplateObjectsGetCreateAndEnableAtOnceAndStartNextFrame) {
    Runtime rt;
    Object* root = nullptr;
    rt.sceneManager().AddScene("S", [&](Scene& s) { root = &s.CreateObject("Root"); });
    rt.Start();
    Template row = [](Object& o) {
        AddRecorder(o, "row");
        AddRecorder(o.AddChild("Cell"), "cell");
    };
    rt.Instantiate(row, *root, "Row");
    // The child created inside the template is handled together with its parent: both are created
    // before either is enabled, as in a scene load.
    EXPECT_EQ(Take(), (std::vector<std::string>{"row.OnCreate", "cell.OnCreate", "row.OnEnable", "cell.OnEnable"}));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"row.OnStart", "cell.OnStart", "row.OnUpdate", "cell.OnUpdate"}));
}

TEST_F(LifecycleTest, DestructionTakesEffectAtTheEndOfTheFrameButRefsGoMissingAtOnce) {
    Runtime rt;
    Object* parent = nullptr;
    rt.sceneManager().AddScene("S", [&](Scene& s) {
        parent = &s.CreateObject("Parent");
        AddRecorder(parent->AddChild("Child"), "c");
    });
    rt.Start();
    rt.Frame();
    Take();
    Object* child = parent->child(0);
    // A Ref tests false as soon as its target is marked for destruction, although the object stays
    // in the tree until the frame ends.
    Ref<Object> ref(child);
    Ref<Recorder> compRef(child->GetComponent<Recorder>());
    rt.Destroy(*child);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(parent->childCount(), 1) << "still counts among its parent's children until the frame ends";
    EXPECT_TRUE(Take().empty());
    rt.Frame();
    EXPECT_EQ(parent->childCount(), 0);
    // No "c.OnUpdate" comes first: an object marked for destruction is not updated in its last
    // frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
}

TEST_F(LifecycleTest, SceneLoadRequestedInAFrameHappensAtItsEndAndKeptObjectsSurvive) {
    Runtime rt;
    rt.sceneManager().AddScene("First", [](Scene& s) {
        AddRecorder(s.CreateObject("Old"), "old");
        auto& keep = s.CreateObject("Keep");
        AddRecorder(keep, "keep");
        keep.KeepAcrossLoads();
    });
    rt.sceneManager().AddScene("Second", [](Scene& s) { AddRecorder(s.CreateObject("New"), "new"); });
    rt.sceneLoaded.Subscribe([&](Scene& s) { log.push_back("loaded:" + s.name()); });
    rt.Start();
    rt.Frame();
    Take();

    // Asks for the load from inside an update, to show that the running frame is completed first.
    // The flag limits it to one request.
    class Loader : public Component {
    public:
        bool fired = false;
        void OnUpdate() override {
            if (fired) return;
            fired = true;
            // Scenes are numbered in the order they were added, so 1 is "Second".
            runtime().LoadScene(1);
            if (journal) journal->push_back("requested");
        }
    };
    rt.FindObject("Old")->AddComponent<Loader>();
    rt.Frame();
    auto steps = Take();
    // The request is made during the frame; the old scene goes and the new one comes at its end.
    std::vector<std::string> expected{"old.OnUpdate",  "keep.OnUpdate", "requested",    "old.OnDisable",
                                      "old.OnDestroy", "new.OnCreate",  "new.OnEnable", "loaded:Second"};
    EXPECT_EQ(steps, expected);
    EXPECT_NE(rt.FindObject("Keep"), nullptr);
    EXPECT_EQ(rt.FindObject("Old"), nullptr);
    EXPECT_EQ(rt.activeScene()->buildIndex(), 1);
}

TEST_F(LifecycleTest, QuitRunsOnQuitForEveryComponentRaisesQuittingAndWritesTheSettings) {
    // Gives the settings a temporary home; declared before the runtime, so it outlives it.
    TestSupport::TempHome home;
    Settings::SetInt("answer", 42);
    Runtime rt;
    rt.sceneManager().AddScene("S", [](Scene& s) { AddRecorder(s.CreateObject("A"), "a"); });
    rt.Start();
    Take();
    bool raised = false;
    rt.quitting.Subscribe([&] { raised = true; });
    rt.Quit();
    // OnQuit reaches a component that has not run a frame yet, and Quit itself disables and
    // destroys nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnQuit"}));
    EXPECT_TRUE(raised);
    EXPECT_TRUE(rt.hasQuit());
    // Reads the settings back from storage, so the 42 below must have been written by Quit and is
    // not just the value still in memory.
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("answer"), 42);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndNoStartUntilEnabled) {
    Runtime rt;
    Recorder* r = nullptr;
    rt.sceneManager().AddScene("S", [&](Scene& s) { r = &AddRecorder(s.CreateObject("A"), "a"); });
    rt.Start();
    // Comes after OnEnable but before the first frame, so OnStart is still owed. The OnDisable it
    // causes is discarded by the Take below.
    r->SetEnabled(false);
    Take();
    rt.Frame();
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    rt.Frame();
    // The owed OnStart is made up in the first frame after enabling, ahead of that frame's update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.OnStart", "a.OnUpdate"}));
}

}  // namespace

TEST_F(LifecycleTest, ARootDestroyedByAStepOfItsGoingSceneIsDestroyedOnce) {
    // A component whose disable step destroys another root of its scene (a pop-up list closing
    // when its control goes): the scene's unload frees that root before the queue reaches it.
    class ClosesOther : public Component {
    public:
        Object* other = nullptr;
        void OnDisable() override {
            // Runs in the middle of the unload, so the request is queued for an object the unload
            // itself is about to free.
            if (other && !other->isDestroyed()) runtime().Destroy(*other);
        }
    };
    Runtime rt;
    rt.sceneManager().AddScene("First", [](Scene& s) {
        auto& control = s.CreateObject("Control");
        auto& layer = s.CreateObject("Layer");
        AddRecorder(layer, "layer");
        control.AddComponent<ClosesOther>().other = &layer;
    });
    rt.sceneManager().AddScene("Second", [](Scene& s) { s.CreateObject("New"); });
    rt.Start();
    rt.Frame();
    Take();
    rt.LoadScene(1);
    rt.Frame();
    // The first frame swaps the scenes; a second one gives a leftover entry in the destroy queue
    // the chance to show up as another "layer.OnDestroy".
    rt.Frame();
    const auto steps = Take();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "layer.OnDestroy"), 1);
    EXPECT_EQ(rt.FindObject("Layer"), nullptr);
    EXPECT_NE(rt.FindObject("New"), nullptr);
}
