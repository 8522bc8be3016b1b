#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/device/Browser.h"
#include "engine/device/Device.h"
#include "engine/device/FirebaseClient.h"
#include "engine/device/LocalDateTime.h"
#include "engine/device/LocalFirebaseClient.h"
#include "engine/device/LocalNotificationScheduler.h"
#include "engine/device/NotificationDueSystem.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "support/TempHome.h"

namespace {

using namespace Engine;

struct DeviceServices : ::testing::Test {
    // A member, so it outlives TearDown: the services are reset while their directory still
    // exists.
    TestSupport::TempHome home;
    // These settings are static and would carry over into the next test. Some clocks and openers
    // also capture locals of the test body by reference, which are gone by now, so they must be
    // replaced before anything calls them again.
    void TearDown() override {
        LocalDateTime::ResetClock();
        NotificationScheduler::Use(nullptr);
        FirebaseClient::Use(nullptr);
        Browser::SetRecording(false);
        Browser::ClearOpened();
        Browser::SetOpener(nullptr);
        Device::UseDesktop();
    }
    static NotificationChannel Channel() { return {"default_channel", "Default", "Generic notifications", 4}; }
    static Notification Daily(LocalDateTime first) {
        Notification n;
        n.title = "Give Stars!";
        n.fireTime = first;
        // The interval is in seconds: 86400 is 24 hours. Zero means that it fires once.
        n.repeatInterval = 86400;
        return n;
    }
};

TEST(LocalDateTime, CalendarPartsWeekdaysAndText) {
    struct Case {
        int y, mo, d, h, mi;
        // Counted from Sunday as 0 to Saturday as 6.
        int dayOfWeek;
        const char* text;
    };
    const Case cases[] = {
        {2024, 5, 8, 10, 0, 3, "2024-05-08T10:00:00"},    // a Wednesday
        {2024, 2, 29, 23, 59, 4, "2024-02-29T23:59:00"},  // leap day, a Thursday
        {1969, 12, 31, 8, 5, 3, "1969-12-31T08:05:00"},   // before the epoch
        {2031, 1, 5, 0, 0, 0, "2031-01-05T00:00:00"},     // a Sunday
    };
    for (const auto& c : cases) {
        const auto t = LocalDateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi);
        EXPECT_EQ(t.ToString(), c.text);
        EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek) << c.text;
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(LocalDateTime::Parse(c.text), t);
        // Date() drops the time of day, and adding the hours and minutes back has to give the same
        // moment, for dates before 1970 too.
        EXPECT_EQ(t.Date().AddHours(c.h).AddMinutes(c.mi), t);
    }
    // 2024 is a leap year, so two days after 28 February is 1 March and not 2 March.
    EXPECT_EQ(LocalDateTime::FromParts(2024, 2, 28).AddDays(2).ToString(), "2024-03-01T00:00:00");
    // Parts out of range are refused and not carried over into the next month or day.
    EXPECT_FALSE(LocalDateTime::Parse("2024-02-30T10:00:00"));
    EXPECT_FALSE(LocalDateTime::Parse("2024-05-08T24:00:00"));
    EXPECT_FALSE(LocalDateTime::Parse("yesterday"));

    LocalDateTime::SetClock([] { return LocalDateTime::FromParts(2024, 5, 8, 10, 0); });
    EXPECT_EQ(LocalDateTime::Now().ToString(), "2024-05-08T10:00:00");
    // This test doesn't use the fixture, so it has to put the real clock back itself.
    LocalDateTime::ResetClock();
    EXPECT_GT(LocalDateTime::Now().Year(), 2020);
}

TEST_F(DeviceServices, APassedFirstFireTimeFiresNextAtItsFirstFutureRepeat) {
    const auto wednesday10 = LocalDateTime::FromParts(2024, 5, 8, 10, 0);
    // The clock stands still, so the expected times don't depend on when the test runs.
    LocalDateTime::SetClock([&] { return wednesday10; });
    LocalNotificationScheduler s;
    s.RegisterChannel(Channel());
    struct Case {
        LocalDateTime first;
        std::int64_t interval;
        const char* next;
    };
    // The next time is the first one plus as many whole intervals as it takes to be no earlier
    // than now, Wednesday 10:00. Monday 08:00 weekly gives the Monday after; today 09:00 daily
    // gives tomorrow 09:00. A time equal to now is kept, as is a passed time that doesn't repeat.
    const Case cases[] = {
        {LocalDateTime::FromParts(2024, 5, 8, 9, 0), 86400, "2024-05-09T09:00:00"},
        {LocalDateTime::FromParts(2024, 5, 6, 8, 0), 7 * 86400, "2024-05-13T08:00:00"},
        {LocalDateTime::FromParts(2024, 5, 8, 11, 0), 86400, "2024-05-08T11:00:00"},
        {LocalDateTime::FromParts(2024, 5, 8, 10, 0), 86400, "2024-05-08T10:00:00"},
        {LocalDateTime::FromParts(2024, 4, 1, 10, 0), 0, "2024-04-01T10:00:00"},  // once: as given
    };
    for (const auto& c : cases) {
        Notification n = Daily(c.first);
        n.repeatInterval = c.interval;
        const int id = s.Schedule(n, "default_channel");
        EXPECT_EQ(s.Scheduled().back().id, id);
        EXPECT_EQ(s.Scheduled().back().nextFireTime.ToString(), c.next) << c.first.ToString();
        // Only nextFireTime moves; the notification keeps the first time it was given.
        EXPECT_EQ(s.Scheduled().back().notification.fireTime, c.first);
    }
    // A channel has to be registered before anything can be scheduled on it.
    EXPECT_THROW(s.Schedule(Daily(wednesday10), "other_channel"), std::invalid_argument);
}

TEST_F(DeviceServices, TheSchedulersStateOutlastsTheAppInItsFile) {
    const auto file = Paths::DeviceDir() / LocalNotificationScheduler::kFileName;
    LocalDateTime::SetClock([] { return LocalDateTime::FromParts(2024, 5, 8, 10, 0); });
    {
        // Refuses the permission request below, so that there is an answer other than the default
        // to find in the file. The block ends this scheduler's life before the next one reads the
        // file.
        LocalNotificationScheduler s(file, {.grantOnRequest = false});
        s.RegisterChannel(Channel());
        s.RegisterChannel(Channel());  // again: no second channel
        s.RequestPermission();
        s.Schedule(Daily(LocalDateTime::FromParts(2024, 5, 8, 9, 0)), "default_channel");
        s.Schedule(Daily(LocalDateTime::FromParts(2024, 5, 8, 18, 30)), "default_channel");
    }
    // Opened with default options, so the Denied below can only come from the file.
    LocalNotificationScheduler again(file);
    ASSERT_EQ(again.Channels().size(), 1u);
    EXPECT_EQ(again.Channels()[0].importance, 4);
    EXPECT_EQ(again.Permission(), NotificationPermission::Denied);
    ASSERT_EQ(again.Scheduled().size(), 2u);
    // 09:00 had passed at 10:00, so the stored next time is already that of the following day.
    EXPECT_EQ(again.Scheduled()[0].nextFireTime.ToString(), "2024-05-09T09:00:00");
    EXPECT_EQ(again.Scheduled()[1].notification.title, "Give Stars!");
    // Ids go on from the file's.
    EXPECT_EQ(again.Schedule(Daily(LocalDateTime::FromParts(2024, 5, 9, 9, 0)), "default_channel"), 3);
    again.CancelAll();
    // A fresh scheduler reads the file, which shows that CancelAll wrote its change and didn't
    // only clear its own list.
    EXPECT_TRUE(LocalNotificationScheduler(file).Scheduled().empty());

    // A damaged file is set aside and the scheduler starts empty.
    std::ofstream(file) << "{ not json";
    LocalNotificationScheduler damaged(file);
    EXPECT_TRUE(damaged.Channels().empty());
    // The unreadable content is kept under another name, so it isn't lost when the scheduler next
    // writes its file.
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".damaged"));
}

TEST_F(DeviceServices, DueNotificationsAreRaisedOnceAndRepeatsMoveOn) {
    auto now = LocalDateTime::FromParts(2024, 5, 8, 8, 0);
    // Captures now by reference: each assignment to it below moves the clock for the scheduler and
    // the system.
    LocalDateTime::SetClock([&] { return now; });
    auto s = std::make_shared<LocalNotificationScheduler>();
    s->RegisterChannel(Channel());
    s->Schedule(Daily(LocalDateTime::FromParts(2024, 5, 8, 9, 0)), "default_channel");
    Notification once = Daily(LocalDateTime::FromParts(2024, 5, 8, 9, 30));
    once.title = "Once";
    once.repeatInterval = 0;
    s->Schedule(once, "default_channel");
    NotificationScheduler::Use(s);

    std::vector<std::string> seen;
    auto h = NotificationScheduler::OnNotificationDue.Subscribe([&](const ScheduledNotification& n) {
        // The handler sees the time that came due, not the one the repeat has moved on to.
        seen.push_back(n.notification.title + "@" + n.nextFireTime.ToString());
    });
    Runtime rt;
    auto& due = rt.AddSystem<NotificationDueSystem>();
    // Checks on each frame. With a longer interval the frames below could pass without a check,
    // since they hardly move the runtime's clock.
    due.interval = 0;
    rt.Frame();
    EXPECT_TRUE(seen.empty());
    now = LocalDateTime::FromParts(2024, 5, 8, 9, 0);
    rt.Frame();
    // A second frame at the same moment must not raise the notification again.
    rt.Frame();
    EXPECT_EQ(seen, std::vector<std::string>{"Give Stars!@2024-05-08T09:00:00"});
    EXPECT_EQ(s->Scheduled()[0].nextFireTime.ToString(), "2024-05-09T09:00:00");
    // Three days later: one reminder for the missed ones, the once-only one gone.
    seen.clear();
    // The repeats of 9, 10 and 11 May at 09:00 have all passed. They are raised as one, with the
    // time of the first, and the next is 12 May. The single one from 09:30 on 8 May is late but
    // still raised, then dropped from the list.
    now = LocalDateTime::FromParts(2024, 5, 11, 12, 0);
    rt.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Give Stars!@2024-05-09T09:00:00", "Once@2024-05-08T09:30:00"}));
    ASSERT_EQ(s->Scheduled().size(), 1u);
    EXPECT_EQ(s->Scheduled()[0].nextFireTime.ToString(), "2024-05-12T09:00:00");
    // The event is static and would otherwise keep a handler that refers to this test's vector.
    NotificationScheduler::OnNotificationDue.Unsubscribe(h);
}

TEST_F(DeviceServices, TheAndroidDeviceHasASchedulerUnderItsHomeAndTheDesktopNone) {
    EXPECT_FALSE(NotificationScheduler::Current());
    Device::UseSimulatedAndroid();
    auto s = NotificationScheduler::Current();
    ASSERT_TRUE(s);
    // Current() makes the scheduler once and returns the same one while the home stays the same.
    EXPECT_EQ(s, NotificationScheduler::Current());
    s->RegisterChannel(Channel());
    EXPECT_TRUE(std::filesystem::exists(Paths::DeviceDir() / "notifications.json"));
    // Replaces the home for the rest of the test. The scheduler belongs to its device directory,
    // so a new one without channels takes over, and nothing registered under the old home shows up
    // in it.
    TestSupport::TempHome other;
    EXPECT_NE(NotificationScheduler::Current(), s);
    EXPECT_TRUE(NotificationScheduler::Current()->Channels().empty());
}

// The reminder check wakes an app at rest once a second only where there are reminders to
// check: a plain desktop and the browser have no scheduler, so nothing is scheduled there.
TEST_F(DeviceServices, TheReminderCheckWakesTheAppAtRestOnlyWhereThereIsAScheduler) {
    struct Case {
        const char* device;
        std::function<void()> use;
        // Whether a next check is expected to be scheduled while nothing else happens.
        bool wakes;
    };
    const std::vector<Case> cases = {
        {"desktop", [] { Device::UseDesktop(); }, false},
        {"browser", [] { Device::UseBrowser(SimulatedAndroid::Create()); }, false},
        {"android", [] { Device::UseSimulatedAndroid(); }, true},
        {"desktop with a scheduler put in place",
         [] {
             Device::UseDesktop();
             NotificationScheduler::Use(std::make_shared<LocalNotificationScheduler>());
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        c.use();
        Runtime rt;
        rt.AddSystem<NotificationDueSystem>();
        // Long enough for several checks at one a second, so what follows is the resting state and
        // not the start.
        rt.RunFor(2.5);
        // Holds in each case: a waiting check is a time to wake at, not a reason to keep drawing
        // frames.
        EXPECT_FALSE(rt.NextFrameCanDiffer());
        if (c.wakes) {
            // The next check, at most a second after the last.
            EXPECT_GT(rt.NextScheduledTime(), rt.time().time);
            EXPECT_LE(rt.NextScheduledTime(), rt.time().time + 1.0);
        } else {
            // Infinity means that nothing is scheduled, so the app can sleep until there is input.
            EXPECT_TRUE(std::isinf(rt.NextScheduledTime()));
        }
        // Takes out a scheduler put in by hand, so that each case starts from what its device
        // offers by itself.
        NotificationScheduler::Use(nullptr);
        Device::UseDesktop();
    }
}

TEST_F(DeviceServices, TheDesktopsClientLibrariesAreMissing) {
    auto client = FirebaseClient::Current();
    // Atomic because the callback may run on another thread. The -1 is no status, so it would show
    // that the callback never ran.
    std::atomic<int> status{-1};
    client->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = static_cast<int>(s); });
    // Returns when the callbacks asked for so far are done; reading the status before it would be
    // a race.
    client->WaitIdle();
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableMissing));
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");
    // Without the client libraries there is no app to return, so it throws and doesn't give back
    // an empty name.
    EXPECT_THROW(client->DefaultApp(), std::runtime_error);
    std::atomic<int> tokens{0};
    client->SubscribeTokenReceived([&](const std::string&) { ++tokens; });
    // To show that no token comes, the test must wait until one would have come.
    client->WaitIdle();
    EXPECT_EQ(tokens, 0);
}

TEST_F(DeviceServices, OnAndroidTheCheckPassesOnAWorkerThreadAndATokenArrives) {
    Device::UseSimulatedAndroid();
    auto client = FirebaseClient::Current();
    std::atomic<bool> onWorker{false};
    std::atomic<int> status{-1};
    const auto main = std::this_thread::get_id();
    client->CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        // Compared inside the callback, since only there is its own thread known.
        onWorker = std::this_thread::get_id() != main;
        status = static_cast<int>(s);
    });
    // Guards tokens, which the callback fills on a worker. The test reads it without the lock only
    // after WaitIdle, when no callback is running.
    std::mutex m;
    std::vector<std::string> tokens;
    auto h = client->SubscribeTokenReceived([&](const std::string& t) {
        std::lock_guard lock(m);
        tokens.push_back(t);
    });
    // One wait covers both the dependency check and the token's delivery.
    client->WaitIdle();
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::Available));
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_GT(tokens[0].size(), 100u);
    EXPECT_EQ(client->DefaultApp(), "[DEFAULT]");
    client->SetReportUncaughtExceptionsAsFatal(true);
    client->LogEvent(FirebaseClient::kEventLogin);

    // What it was told is in its file; the token stays the same at the next start.
    const auto file = Paths::DeviceDir() / LocalFirebaseClient::kFileName;
    // The client is still alive here, so the file has to be written as things happen and not when
    // the client goes away.
    const auto j = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(j["token"], tokens[0]);
    EXPECT_EQ(j["analyticsEvents"], nlohmann::json::array({"login"}));
    EXPECT_TRUE(j["reportUncaughtExceptionsAsFatal"]);
    // A second client on the same file stands for the next start of the app: it takes the token
    // and the created app from there.
    LocalFirebaseClient next(file);
    EXPECT_EQ(next.token(), tokens[0]);
    EXPECT_TRUE(next.defaultAppCreated());

    client->UnsubscribeTokenReceived(h);
    // ArriveToken is called through the local client's own type, as the shared pointer has the
    // general one. With no subscriber left, the new token must not reach the vector.
    std::static_pointer_cast<LocalFirebaseClient>(client)->ArriveToken("new");
    client->WaitIdle();
    EXPECT_EQ(tokens.size(), 1u);
}

TEST_F(DeviceServices, TheDoubleDeliversTokensAndMessagesOnWorkerThreads) {
    // An empty path, a status other than available and no token at the start: nothing is delivered
    // until the test lets it arrive.
    LocalFirebaseClient client({}, {.status = DependencyStatus::UnavailableUpdating, .issueToken = false});
    std::atomic<int> status{-1};
    client.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = static_cast<int>(s); });
    std::mutex m;
    std::vector<std::string> seen;
    client.SubscribeTokenReceived([&](const std::string& t) {
        std::lock_guard lock(m);
        seen.push_back("token " + t);
    });
    auto msg = client.SubscribeMessageReceived([&](const FirebaseMessage& e) {
        std::lock_guard lock(m);
        seen.push_back("message from " + e.from);
    });
    client.WaitIdle();
    EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableUpdating));
    EXPECT_TRUE(seen.empty());
    client.ArriveToken("abc");
    // Waiting between the two arrivals fixes their order, so that the whole list can be compared
    // at the end.
    client.WaitIdle();
    FirebaseMessage news;
    news.from = "/topics/news";
    client.ArriveMessage(news);
    client.WaitIdle();
    client.UnsubscribeMessageReceived(msg);
    client.ArriveMessage(FirebaseMessage{});
    // Shows that the message sent after unsubscribing isn't delivered. It also ends all callbacks
    // before seen and m are destroyed, which happens before client because they are declared after
    // it.
    client.WaitIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"token abc", "message from /topics/news"}));
}

TEST_F(DeviceServices, TheBrowserGetsOnlyWebAddressesAndTheSimulatedDeviceRecordsThem) {
    Browser::SetRecording(true);
    // Refused are an empty address, other schemes, something that reads as a command line option,
    // and web addresses with a space or a line break in them.
    const char* refused[] = {"",
                             "file:///etc/passwd",
                             "-h",
                             "https://a.example/x y",
                             "https://a.example/\n",
                             "javascript:alert(1)",
                             "https://a.example/; rm -rf ~"};
    for (const char* a : refused) EXPECT_FALSE(Browser::Open(a)) << a;
    // A refused address isn't even recorded, so the list holds only what would have been opened.
    EXPECT_TRUE(Browser::Opened().empty());
    // Turned off so that the entries below are recorded because of the simulated device.
    Browser::SetRecording(false);
    Device::UseSimulatedAndroid();
    EXPECT_TRUE(Browser::Open("https://larkspur.example/terms.html"));
    // Characters with a meaning in a shell are allowed in a web address and are passed on
    // unchanged.
    EXPECT_TRUE(Browser::Open("https://larkspur.example/a?b=$(c)&d='e'"));
    EXPECT_EQ(Browser::Opened(), (std::vector<std::string>{"https://larkspur.example/terms.html",
                                                           "https://larkspur.example/a?b=$(c)&d='e'"}));
}

TEST_F(DeviceServices, TheDesktopHandsOnlyWebAddressesToThePlatformOpenerAndReportsItsRefusal) {
    std::vector<std::string> handed;
    // The opener's answer. Open returns it, so an address can be handed over and still be reported
    // as not opened.
    bool accept = true;
    Browser::SetOpener([&](const std::string& a) {
        handed.push_back(a);
        return accept;
    });
    Engine::Log::Capture log;
    EXPECT_FALSE(Browser::Open("file:///etc/passwd"));
    EXPECT_TRUE(Browser::Open("https://larkspur.example/privacy.html"));
    accept = false;
    EXPECT_FALSE(Browser::Open("http://larkspur.example/"));
    // The file address is missing: it was refused before the opener was called. The last one is
    // there although the opener turned it down.
    EXPECT_EQ(handed, (std::vector<std::string>{"https://larkspur.example/privacy.html", "http://larkspur.example/"}));
    Browser::SetOpener(nullptr);
    // With no opener at all, a valid address fails too, and the log says why.
    EXPECT_FALSE(Browser::Open("https://larkspur.example/"));
    EXPECT_TRUE(log.Contains("this platform has no way to open web pages"));
}

// A printed chart opens as a file:// address with its path percent-encoded, through the front
// end's opener when it has one; relative paths are refused.
TEST_F(DeviceServices, AFileOpensAsAnEncodedFileAddressThroughTheFrontEndsOpener) {
    // Spaces become %20, while slashes, letters, digits, hyphens and dots stay as they are.
    EXPECT_EQ(Browser::FileAddress("/home/ann/Documents/Larkspur/Mia 14-20 Dec 2026.pdf"),
              "file:///home/ann/Documents/Larkspur/Mia%2014-20%20Dec%202026.pdf");
    // The path is simplified first, so "/tmp/a/.." becomes "/tmp". The accented letter is two
    // bytes in UTF-8 and is encoded byte by byte. The literal is split after \xA9 because the "a"
    // that follows is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Browser::FileAddress("/tmp/a/../L\xC3\xA9"
                                   "a #1?&%.pdf"),
              "file:///tmp/L%C3%A9a%20%231%3F%26%25.pdf");
    // A relative path has no file address, which an empty string reports.
    EXPECT_EQ(Browser::FileAddress("Documents/x.pdf"), "");
    std::vector<std::string> handed;
    Browser::SetOpener([&](const std::string& a) {
        handed.push_back(a);
        return true;
    });
    // Refused before the opener is called, so it doesn't appear in handed below.
    EXPECT_FALSE(Browser::OpenFile("relative.pdf"));
    EXPECT_TRUE(Browser::OpenFile("/tmp/chart one.pdf"));
    EXPECT_TRUE(Browser::Open("https://larkspur.example/"));
    Browser::SetOpener({});
    EXPECT_EQ(handed, (std::vector<std::string>{"file:///tmp/chart%20one.pdf", "https://larkspur.example/"}));
    // The opener has been removed, so OpenFile can only succeed here because the address is
    // recorded. Files and web addresses share that list.
    Browser::SetRecording(true);
    EXPECT_TRUE(Browser::OpenFile("/tmp/chart.pdf"));
    EXPECT_EQ(Browser::Opened(), (std::vector<std::string>{"file:///tmp/chart.pdf"}));
}

}  // namespace
