/*
 * Checks delayed calls, coroutines and events as the runtime's frames drive them. The fixture
 * provides one object with a component on which tests schedule work; they then advance frames and
 * read counters that the callbacks change through references or pointers. A frame is 1/60 s unless
 * a step is given, so the number of frames decides what is due. The last test separates the clock
 * from the step after a long rest.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"

using namespace Engine;

namespace {

// Adds nothing of its own: Invoke and StartRoutine come from Component.
class Host : public Component {};

struct SchedulerTest : ::testing::Test {
    Runtime rt;
    Host* host = nullptr;
    Object* obj = nullptr;
    void SetUp() override {
        rt.sceneManager().AddScene("S", [this](Scene& s) {
            obj = &s.CreateObject("Host");
            host = &obj->AddComponent<Host>();
        });
        rt.Start();
    }
};

TEST_F(SchedulerTest, DelayedCallRunsOnceTheClockHasPassedItsTimeEvenWhileInactive) {
    int runs = 0;
    host->Invoke("tick", 0.1, [&] { ++runs; });
    // Inactivity does not cancel delayed calls, whereas it ends routines.
    obj->SetActive(false);
    rt.RunFrames(5);  // 5/60 s < 0.1 s
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(host->IsInvoking("tick"));
    // The sixth frame brings the clock to 6/60 s, which is the 0.1 s asked for.
    rt.RunFrames(1);
    EXPECT_EQ(runs, 1);
    rt.RunFrames(10);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(host->IsInvoking("tick"));
}

TEST_F(SchedulerTest, DelayedCallIsCancelledByNameAndByDestruction) {
    int a = 0, b = 0;
    host->Invoke("a", 0.05, [&] { ++a; });
    host->Invoke("b", 0.05, [&] { ++b; });
    host->CancelInvoke("a");
    rt.RunFor(0.1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Scheduled anew, so that destroying the host has a pending call to cancel.
    host->Invoke("b", 0.05, [&] { ++b; });
    rt.Destroy(*host);
    rt.RunFor(0.1);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, ZeroDelayRunsInTheNextFrameNotTheCurrentOne) {
    int runs = 0;
    host->Invoke(0, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    rt.Frame();
    EXPECT_EQ(runs, 1);
}

// Counts once before each wait and once after the last, so three frames give 4. Parameters are
// copied into the coroutine, but the counter behind the pointer has to outlive it.
Routine CountFrames(int* counter, int frames) {
    for (int i = 0; i < frames; ++i) {
        ++*counter;
        co_await NextFrame{};
    }
    ++*counter;
}

TEST_F(SchedulerTest, RoutineRunsAtOnceToItsFirstWaitThenOncePerFrame) {
    int counter = 0;
    host->StartRoutine(CountFrames(&counter, 3));
    EXPECT_EQ(counter, 1);
    rt.Frame();
    EXPECT_EQ(counter, 2);
    // More frames than the routine needs: the counter stops at 4 and the scheduler lets the
    // routine go.
    rt.RunFrames(5);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(rt.scheduler().RoutineCount(), 0);
}

Routine WaitThenMark(std::vector<double>* marks, const Runtime* rt, double seconds) {
    co_await Seconds{seconds};
    marks->push_back(rt->time().time);
}

TEST_F(SchedulerTest, SecondsWaitResumesInTheFirstFrameAtOrAfterTheTime) {
    std::vector<double> marks;
    // Starting at a later time shows that the wait is measured from its own start and not from
    // zero.
    rt.RunFrames(3);
    const double start = rt.time().time;
    host->StartRoutine(WaitThenMark(&marks, &rt, 1.0));
    rt.RunFor(2.0);
    ASSERT_EQ(marks.size(), 1u);
    // Resuming one frame late would be off by 1/60 s, far more than the tolerance.
    EXPECT_NEAR(marks[0] - start, 1.0, 1e-6);
}

Routine Inner(std::vector<std::string>* out) {
    out->push_back("inner start");
    co_await NextFrame{};
    out->push_back("inner end");
}

Routine Outer(std::vector<std::string>* out) {
    out->push_back("outer start");
    // The inner routine runs at once up to its own first wait, still within StartRoutine.
    co_await Inner(out);
    out->push_back("outer end");
}

TEST_F(SchedulerTest, AwaitingARoutineResumesTheCallerWhenItEnds) {
    std::vector<std::string> out;
    host->StartRoutine(Outer(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"outer start", "inner start"}));
    rt.Frame();
    // The caller resumes in the same frame in which the inner routine ends; no frame is lost
    // between them.
    EXPECT_EQ(out, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(SchedulerTest, RoutineStopsWhenItsObjectIsDeactivatedAndCannotStartOnAnInactiveOne) {
    int counter = 0;
    host->StartRoutine(CountFrames(&counter, 100));
    rt.RunFrames(2);
    // One count on starting and one for each of the two frames.
    EXPECT_EQ(counter, 3);
    obj->SetActive(false);
    // Activating the object again does not revive the routine.
    obj->SetActive(true);
    rt.RunFrames(5);
    EXPECT_EQ(counter, 3);
    obj->SetActive(false);
    Log::Capture cap;
    // The id 0 means that nothing was started, and the body does not run even to its first wait.
    EXPECT_EQ(host->StartRoutine(CountFrames(&counter, 1)), 0u);
    EXPECT_EQ(counter, 3);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "inactive"));
}

Routine Throws() {
    // Waiting first makes the exception come up during a later frame and not inside StartRoutine.
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
}

TEST_F(SchedulerTest, ExceptionsEscapingStepsCallsRoutinesAndHandlersAreLoggedAndTheFrameGoesOn) {
    class Faulty : public Component {
    public:
        int updates = 0;
        void OnUpdate() override {
            // Counted before the throw, so the total shows that a component which failed is still
            // updated in later frames.
            ++updates;
            throw std::runtime_error("update broke");
        }
    };
    auto& faulty = obj->AddComponent<Faulty>();
    Log::Capture cap;
    host->Invoke(0, [] { throw std::runtime_error("call broke"); });
    host->StartRoutine(Throws());
    Event<int> ev;
    int later = 0;
    // Subscribed first, so the second handler receives the 7 only if Raise goes on after the
    // failure.
    ev.Subscribe([](int) { throw std::runtime_error("handler broke"); });
    ev.Subscribe([&](int v) { later = v; });
    ev.Raise(7);
    rt.RunFrames(3);
    EXPECT_EQ(later, 7);
    EXPECT_EQ(faulty.updates, 3);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "update broke"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "call broke"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "routine broke"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "handler broke"));
}

TEST(EventTest, UnsubscribeByHandleAndOwnerAndDuplicateSubscriptionsRunTwice) {
    Event<> ev;
    int a = 0, b = 0;
    // Serves by its address alone, as the key for removing both subscriptions together.
    int owner = 0;
    auto h = ev.Subscribe([&] { ++a; });
    ev.Subscribe([&] { ++b; }, &owner);
    ev.Subscribe([&] { ++b; }, &owner);
    ev.Raise();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ev.Unsubscribe(h);
    ev.UnsubscribeOwner(&owner);
    ev.Raise();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(ev.Count(), 0u);
}

}  // namespace

namespace {

// What starts moving in the frame after a rest (a tap woke the app: its input is handled before
// the updates) moves from that frame's step, while the clock catches up with the whole rest.
class Mover : public Component {
public:
    // One entry per update, so the size also tells in how many frames the component took part.
    std::vector<float> steps;
    void OnUpdate() override { steps.push_back(runtime().time().deltaTime); }
};

class Tap : public System {
public:
    Object* parent = nullptr;
    Mover* made = nullptr;
    bool pending = false;
    // Runs before the component updates of the same frame, so a Mover made here gets its first
    // update at once.
    void EarlyUpdate(Runtime&) override {
        if (!pending) return;
        pending = false;
        made = &parent->AddChild("Star").AddComponent<Mover>();
    }
};

TEST_F(SchedulerTest, TheFrameAfterARestCatchesTheClockUpWithoutMakingItsStepTheRest) {
    auto& tap = rt.AddSystem<Tap>();
    tap.parent = obj;
    int due = 0;
    // Falls due within the rest, so the single long frame has to run it, and once.
    host->Invoke("in the rest", 2.0, [&] { ++due; });
    const double before = rt.time().time;
    tap.pending = true;
    // The second argument moves the clock but not the step: time advances by 0.1 + 4.5 while
    // deltaTime stays 0.1.
    rt.Frame(0.1f, 4.5);  // woken after 4.6 s with nothing to do
    EXPECT_NEAR(rt.time().time, before + 4.6, 1e-6);
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.1f);
    EXPECT_EQ(due, 1);
    ASSERT_NE(tap.made, nullptr);
    // A step of 4.6 here would make the new object jump by the whole rest.
    EXPECT_EQ(tap.made->steps, std::vector<float>{0.1f});
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(tap.made->steps, (std::vector<float>{0.1f, 1.0f / 60.0f}));
}

}  // namespace
