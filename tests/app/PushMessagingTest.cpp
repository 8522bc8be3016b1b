/*
 * Drives Firebase start-up and push messaging against local clients, from the dependency check
 * through the readiness flag and its event to the token and message handlers. The installed client
 * and the readiness flag outlive a single app, so a test puts its client in place before the app
 * that will use it starts. Checks finish on other threads, so the tests wait for the client to go
 * idle before they judge the outcome. Some tests build a bare runtime with one component, others
 * run the whole app through scripted taps.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ParentAreaTestSupport.h"
#include "app/fb/FBMessaging.h"
#include "app/fb/FirebaseSetup.h"
#include "app/info/DisplayFCMTokens.h"
#include "app/info/InfoManager.h"
#include "engine/device/LocalFirebaseClient.h"
#include "engine/ui/Text.h"

namespace {

using Larkspur::FB::FBMessaging;
using Larkspur::FB::FirebaseSetup;
using ParentAreaTest::AppTest;

// Two threads write true while a third subscribes, and just one of the writes may raise the event.
// The overlap depends on timing, hence the 200 rounds, each starting from false so that there is a
// change to raise.
TEST(FirebaseReady, WritingTheSameValueTwiceRaisesOnceWhileHandlersJoinFromAnotherThread) {
    for (int round = 0; round < 200; ++round) {
        FirebaseSetup::SetFirebaseReady(false);
        std::atomic<int> raised{0};
        auto h = FirebaseSetup::OnFirebaseReady.Subscribe([&] { ++raised; });
        std::atomic<bool> go{false};
        // Filled by the joiner alone and read here only after its join, so it needs no lock.
        std::vector<Engine::Event<>::Handle> joined;
        std::thread joiner([&] {
            // Both threads spin on the flag instead of starting work at once, so that thread
            // start-up time doesn't pull the competing calls apart.
            while (!go) {
            }
            for (int i = 0; i < 20; ++i) joined.push_back(FirebaseSetup::OnFirebaseReady.Subscribe([] {}));
        });
        std::thread writer([&] {
            while (!go) {
            }
            FirebaseSetup::SetFirebaseReady(true);
        });
        go = true;
        FirebaseSetup::SetFirebaseReady(true);
        // The count is final only after the joins: the writer may still be inside the raise when
        // this thread's own call returns.
        writer.join();
        joiner.join();
        EXPECT_EQ(raised, 1) << "round " << round;
        EXPECT_TRUE(FirebaseSetup::FirebaseReady());
        // The handler refers to this round's counter, so it has to be gone before the round ends.
        // The joiner's 20 go too, or they would pile up in the static event over the rounds.
        FirebaseSetup::OnFirebaseReady.Unsubscribe(h);
        for (auto j : joined) FirebaseSetup::OnFirebaseReady.Unsubscribe(j);
        if (raised != 1) break;
    }
    FirebaseSetup::SetFirebaseReady(false);
}

// A client whose dependency check finishes only once someone waits for it: what the app does
// when it goes decides whether the check's callback is still running afterwards.
class GatedClient : public Engine::LocalFirebaseClient {
public:
    GatedClient() : LocalFirebaseClient({}, {.issueToken = false}) {}
    // The check threads use this class's mutex and condition, so they are joined before those
    // members go. Destroying a thread that is still joinable would also end the program.
    ~GatedClient() override { WaitIdle(); }
    void CheckAndFixDependenciesAsync(Completion done) override {
        std::lock_guard lock(mutex_);
        checks_.emplace_back([this, done = std::move(done)] {
            std::unique_lock wait(mutex_);
            // The predicate covers a gate opened before this thread got here, as well as spurious
            // wake-ups.
            opened_.wait(wait, [this] { return open_; });
            // The callback runs without the lock, so it can call back into the client for another
            // check without blocking on a mutex its own thread holds.
            wait.unlock();
            done(Engine::DependencyStatus::UnavailableOther);
            // Set after the callback returns, so true means the callback is over and not merely
            // begun.
            finished_ = true;
        });
    }
    void WaitIdle() override {
        std::vector<std::thread> running;
        {
            // The threads are moved out under the lock but joined outside it, because each needs
            // the mutex to wake up. The gate stays open, so a second call finds nothing to join
            // and later checks run straight through.
            std::lock_guard lock(mutex_);
            open_ = true;
            running.swap(checks_);
        }
        opened_.notify_all();
        for (auto& t : running) t.join();
    }
    std::atomic<bool> finished_{false};

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::vector<std::thread> checks_;
};

// The test still holds the client when the runtime goes, so the client's destructor can't have
// opened the gate. The finished flag is true only if taking the app down waited for the check.
TEST(FirebaseReady, AnAppTakenDownWithoutQuittingLeavesNoCheckRunning) {
    auto client = std::make_shared<GatedClient>();
    Engine::FirebaseClient::Use(client);
    {
        Engine::Runtime rt;
        rt.sceneManager().AddScene("S",
                                   [](Engine::Scene& s) { s.CreateObject("Setup").AddComponent<FirebaseSetup>(); });
        rt.Start();
        rt.Frame();
    }
    // Left running, the check's callback would raise the readiness event while the program's
    // statics are taken apart at its exit.
    EXPECT_TRUE(client->finished_);
    Engine::FirebaseClient::Use(nullptr);
}

TEST_F(AppTest, OnTheDesktopTheLibrariesAreMissingAndTheAppCarriesOn) {
    Engine::Log::Capture log;
    Run(std::string(kFirstStartToCharts) + kToSettings);
    // The check's error is logged from asynchronous work, so the log is read only after that has
    // ended.
    Engine::FirebaseClient::Current()->WaitIdle();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_FALSE(FirebaseSetup::FirebaseReady());
    EXPECT_EQ(FBMessaging::GetDeviceToken(), "");
    // The developer panel's token display shows just the prefix.
    Run("tap SettingsCanvas/Page/VersionText\n"
        "tap SettingsCanvas/Page/VersionText\n"
        "tap SettingsCanvas/Page/VersionText\n"
        "tap SettingsCanvas/Page/VersionText\n"
        "expect SettingsCanvas/DeveloperPanel hidden\n"
        "tap SettingsCanvas/Page/VersionText\n"
        "expect SettingsCanvas/DeveloperPanel shown\n"
        "tap SettingsCanvas/DeveloperPanel/Card/TokenButton\n"
        "wait 0.5\n"
        "expect InfoCanvas/InfoPanel/Card/Header text \"Debug Info\"\n"
        "expect InfoCanvas/InfoPanel/Card/Scroll/Content/Text text \"FCM Token: \"\n");
}

// The phone's client replaced by a double the test steers.
class PushTest : public AppTest {
protected:
    std::shared_ptr<Engine::LocalFirebaseClient> client;
    void SetUp() override {
        Engine::Device::UseSimulatedAndroid();
        // No token is issued by itself: a test decides when one arrives.
        client = std::make_shared<Engine::LocalFirebaseClient>(std::filesystem::path{},
                                                               Engine::LocalFirebaseClientConfig{.issueToken = false});
        Engine::FirebaseClient::Use(client);
        AppTest::SetUp();
    }
    void Settle() {
        // Asks for the installed client, not the member, so it also works in a test that has
        // swapped the client.
        Engine::FirebaseClient::Current()->WaitIdle();
        Run("frames 2\n");
    }
};

TEST_F(PushTest, WhenAvailableItReportsCrashesLogsOneLoginAndTakesTheTokenAndMessages) {
    Engine::Log::Capture log;
    Run("wait 0.5\n");
    Settle();
    EXPECT_TRUE(FirebaseSetup::FirebaseReady());
    EXPECT_TRUE(client->defaultAppCreated());
    EXPECT_TRUE(client->reportsUncaughtExceptionsAsFatal());
    EXPECT_EQ(client->events(), std::vector<std::string>{"login"});
    EXPECT_TRUE(log.Contains("Firebase setup initialised successfully"));
    EXPECT_TRUE(log.Contains("Getting FB messaging token events"));
    ASSERT_EQ(client->tokenHandlers(), 1u);

    // 24 characters and 120 more make the 144 that the log reports beside the first eight.
    const std::string token = "fWq3bLrZ0kY:APA91bHhzQx7" + std::string(120, 'k');
    client->ArriveToken(token);
    Engine::FirebaseMessage message;
    message.from = "/topics/reminders";
    client->ArriveMessage(message);
    Settle();
    EXPECT_EQ(FBMessaging::GetDeviceToken(), token);
    EXPECT_TRUE(log.Contains("Received Registration Token: fWq3bLrZ... (144 characters)"));
    EXPECT_TRUE(log.Contains("Received a new message from: /topics/reminders"));
    // A 20-character piece doesn't match the logged eight-character prefix, but would match the
    // token written out whole.
    EXPECT_FALSE(log.Contains(token.substr(0, 20)));

    // Later scenes bring their own set-up, which removes itself: one check, one login event per run.
    Run(std::string(kFirstStartToCharts) + kToSettings);
    Settle();
    EXPECT_EQ(client->dependencyChecks(), 1);
    EXPECT_EQ(client->events().size(), 1u);
    EXPECT_EQ(client->tokenHandlers(), 1u);

    // The developer panel shows the whole token.
    log.Clear();
    // Five taps open the panel; the desktop test shows it still hidden after four.
    for (int i = 0; i < 5; ++i) Run("tap SettingsCanvas/Page/VersionText\n");
    Run("tap SettingsCanvas/DeveloperPanel/Card/TokenButton\nwait 0.5\n");
    EXPECT_EQ(Get<Engine::Text>("InfoCanvas/InfoPanel/Card/Scroll/Content/Text").text, "FCM Token: " + token);
    EXPECT_TRUE(log.Contains("FCM Token: fWq3bLrZ... (144 characters)"));
    EXPECT_FALSE(log.Contains(token.substr(0, 20)));
}

TEST_F(PushTest, AStatusOtherThanAvailableLeavesFirebaseUnready) {
    client = std::make_shared<Engine::LocalFirebaseClient>(
        std::filesystem::path{},
        Engine::LocalFirebaseClientConfig{.status = Engine::DependencyStatus::UnavailableUpdating});
    Engine::FirebaseClient::Use(client);
    // The app from the set-up began with the other client, so a new start is needed for this one
    // to be asked.
    Restart();
    Engine::Log::Capture log;
    Run("wait 0.5\n");
    Settle();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableUpdating"));
    EXPECT_FALSE(FirebaseSetup::FirebaseReady());
    EXPECT_FALSE(client->defaultAppCreated());
    EXPECT_TRUE(client->events().empty());
    EXPECT_EQ(client->tokenHandlers(), 0u);
}

TEST_F(PushTest, TheRealDevicesStandInIssuesATokenThatStaysAcrossStarts) {
    Engine::FirebaseClient::Use(nullptr);  // the phone's own client, under the home
    Restart();
    Run("wait 0.5\n");
    Settle();
    const std::string token = FBMessaging::GetDeviceToken();
    EXPECT_GT(token.size(), 100u);
    Restart();
    Run("wait 0.5\n");
    Settle();
    // Equal tokens across the restart show that the second start reuses the first one's token
    // instead of making a new one.
    EXPECT_EQ(FBMessaging::GetDeviceToken(), token);
}

}  // namespace

namespace {

TEST(FBMessagingTest, AComponentActivatedAfterReadinessStillListensOnceAndLeavesWhenDestroyed) {
    auto client = std::make_shared<Engine::LocalFirebaseClient>(std::filesystem::path{},
                                                                Engine::LocalFirebaseClientConfig{.issueToken = false});
    Engine::FirebaseClient::Use(client);
    // Ready before the component exists, so no later raise will reach it: it has to look at the
    // flag itself.
    FirebaseSetup::SetFirebaseReady(true);
    {
        Engine::Runtime rt;
        rt.sceneManager().AddScene("S",
                                   [](Engine::Scene& s) { s.CreateObject("Messaging").AddComponent<FBMessaging>(); });
        rt.Start();
        rt.Frame();
        EXPECT_EQ(client->tokenHandlers(), 1u);
        EXPECT_EQ(client->messageHandlers(), 1u);
        Engine::Object* o = rt.FindObject("Messaging");
        // Registering on each activation would leave four handlers here, the first and three more.
        for (int i = 0; i < 3; ++i) {
            o->SetActive(false);
            o->SetActive(true);
        }
        EXPECT_EQ(client->tokenHandlers(), 1u);
        EXPECT_EQ(FirebaseSetup::OnFirebaseReady.Count(), 1u);
    }
    EXPECT_EQ(client->tokenHandlers(), 0u);
    EXPECT_EQ(client->messageHandlers(), 0u);
    // Zero also relies on the other tests having removed their own handlers from this static
    // event.
    EXPECT_EQ(FirebaseSetup::OnFirebaseReady.Count(), 0u);
    // Left true, the flag would make a later write of true raise nothing.
    FirebaseSetup::SetFirebaseReady(false);
    Engine::FirebaseClient::Use(nullptr);
}

}  // namespace
