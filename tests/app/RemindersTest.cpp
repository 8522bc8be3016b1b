/*
 * Drives the app through scripted taps on a simulated phone and checks which reminders end up
 * scheduled, with what times, texts and stored settings. A test moves the clock by hand, runs a
 * script, then reads the scheduler, the settings or the captured log, so the expected dates are
 * exact. One test runs the app without the simulated phone, and the last one calls the desktop's
 * reminder calculation directly with pairs of moments. The phone and the clock have to be in place
 * before the app is set up, because the first start already schedules reminders from the current
 * time.
 */
#include <string>
#include <vector>

#include "ParentAreaTestSupport.h"
#include "app/info/WarningManager.h"
#include "app/notifications/AndroidNotificationsController.h"
#include "app/notifications/DesktopReminders.h"
#include "app/notifications/NotificationButton.h"
#include "app/notifications/NotificationConfig.h"
#include "app/notifications/NotificationsManager.h"
#include "engine/device/LocalNotificationScheduler.h"
#include "engine/device/SimulatedAndroid.h"
#include "engine/ui/Text.h"

namespace {

using Engine::LocalDateTime;
using Larkspur::Notifications::AndroidNotificationsController;
using Larkspur::Notifications::NotificationConfig;
using Larkspur::Notifications::NotificationsManager;
using ParentAreaTest::AppTest;

// A start on the simulated phone at a chosen moment; the clock can be moved on.
class RemindersTest : public AppTest {
protected:
    // The clock reads this member at each call, so assigning to it moves the app's time at once,
    // even in the middle of a test.
    LocalDateTime now = LocalDateTime::FromParts(2024, 5, 8, 10, 0);  // a Wednesday
    std::shared_ptr<Engine::SimulatedAndroid> phone;

    void SetUp() override {
        // Phone and clock come before the base class's SetUp, so anything set up there already
        // sees the simulated device and the fixed time.
        phone = Engine::Device::UseSimulatedAndroid();
        Engine::LocalDateTime::SetClock([this] { return now; });
        AppTest::SetUp();
    }
    // Looked up on each call and not kept, so a test that restarts the app asks for the scheduler
    // current at that moment.
    std::shared_ptr<Engine::NotificationScheduler> Scheduler() { return Engine::NotificationScheduler::Current(); }
    // "<title> <first fire time> every <days> days, next <next fire time>", in the order scheduled.
    std::vector<std::string> Reminders() {
        std::vector<std::string> out;
        // The repeat interval is in seconds: 604800 / 86400 gives 7 for the weekly reminder, 86400
        // / 86400 gives 1 for the daily one. The tests index the result, weekly at 0 and daily at
        // 1, so they depend on the scheduling order.
        for (const auto& s : Scheduler()->Scheduled())
            out.push_back(s.notification.title + " " + s.notification.fireTime.ToString() + " every " +
                          std::to_string(s.notification.repeatInterval / 86400) + " days, next " +
                          s.nextFireTime.ToString());
        return out;
    }
    // Works only from the settings page, so a script puts kToSettings before it.
    static constexpr const char* kOpenPanel = "tap SettingsCanvas/Page/RemindersButton\nwait 0.4\n";
    static constexpr const char* kConfirm = "tap SettingsCanvas/ReminderPanel/Card/ConfirmButton\nwait 0.4\n";
};

TEST_F(RemindersTest, AFirstStartOnAWednesdayMorningSchedulesMondayAndThursday) {
    Run("wait 0.5\n");
    // At Wednesday 10:00 the daily 09:00 has passed, so its first time is Thursday the 9th; the
    // coming Monday is the 13th.
    EXPECT_EQ(Reminders(), (std::vector<std::string>{
                               "Clear Stars! 2024-05-13T08:00:00 every 7 days, next 2024-05-13T08:00:00",
                               "Give Stars! 2024-05-09T09:00:00 every 1 days, next 2024-05-09T09:00:00",
                           }));
    const auto scheduled = Scheduler()->Scheduled();
    EXPECT_EQ(scheduled[0].notification.text, "Remember to clear all stars or tasks from last week!");
    EXPECT_EQ(scheduled[0].notification.intentData, R"({"title": "Weekly_Notification", "data": "200"})");
    EXPECT_EQ(scheduled[1].notification.intentData, R"({"title": "Daily_Notification", "data": "200"})");
    EXPECT_FALSE(scheduled[1].notification.shouldAutoCancel);
    // An ASSERT, since the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(Scheduler()->Channels().size(), 1u);
    const auto channel = Scheduler()->Channels()[0];
    EXPECT_EQ(channel.id, "default_channel");
    EXPECT_EQ(channel.name, "Default");
    EXPECT_EQ(channel.description, "Generic notifications");
    EXPECT_EQ(channel.importance, 4);
    EXPECT_EQ(Scheduler()->Permission(), Engine::NotificationPermission::Granted);
    // This stored flag is what the next start finds, and why it logs that the default was already
    // sent.
    EXPECT_EQ(Engine::Settings::GetInt("sent_default_notification"), 1);

    // The next start schedules nothing more.
    Engine::Log::Capture log;
    // The capture is already open here, so messages logged during the restart itself are caught as
    // well.
    Restart();
    Run("wait 0.5\n");
    EXPECT_TRUE(log.Contains("Already sent default notification"));
    EXPECT_EQ(Reminders().size(), 2u);
}

TEST_F(RemindersTest, OnAMondayMorningTheWeeklyReminderIsTodayAndFiresNextWeek) {
    now = LocalDateTime::FromParts(2024, 5, 6, 10, 0);
    Run("wait 0.5\n");
    // Unlike the daily reminder on the Wednesday start, the weekly one keeps a first time that has
    // already passed today; the next firing is then one interval later, 6 May plus 7 days.
    EXPECT_EQ(Reminders()[0], "Clear Stars! 2024-05-06T08:00:00 every 7 days, next 2024-05-13T08:00:00");
}

TEST_F(RemindersTest, ThePanelStoresTheTimeAndDayAndConfirmingTwiceLeavesOneOfEach) {
    // The second confirm changes nothing in the panel. It is there to show that confirming
    // replaces the earlier reminders: four entries would be listed below if it added to them.
    Run(std::string(kFirstStartToCharts) + kToSettings + kOpenPanel +
        "expect SettingsCanvas/ReminderPanel/Card/TimeText text \"Time: 09:00\"\n"
        "slide SettingsCanvas/ReminderPanel/Card/HourSlider 7\n"
        "slide SettingsCanvas/ReminderPanel/Card/MinuteSlider 5\n"
        "expect SettingsCanvas/ReminderPanel/Card/TimeText text \"Time: 07:05\"\n"
        "expect SettingsCanvas/ReminderPanel/Card/HourText text \"7\"\n"
        "choose SettingsCanvas/ReminderPanel/Card/DayDropdown \"Sunday\"\n" +
        kConfirm +
        "expect SettingsCanvas/ReminderPanel hidden\n"
        "expect-log \"Set & updated notification config\"\n" +
        kOpenPanel + "expect SettingsCanvas/ReminderPanel/Card/TimeText text \"Time: 07:05\"\n" +
        "expect SettingsCanvas/ReminderPanel/Card/DayDropdown value \"Sunday\"\n" + kConfirm);
    // Sunday is stored as 6. The fallback of -1 is no valid day, so a missing setting cannot be
    // mistaken for a stored one.
    EXPECT_EQ(Engine::Settings::GetInt("notification_day", -1), 6);
    EXPECT_EQ(Engine::Settings::GetInt("notification_hour"), 7);
    EXPECT_EQ(Engine::Settings::GetInt("notification_minutes"), 5);
    // Worked out from the start's moment, Wednesday 10:00: tomorrow at 07:05, and the weekly one on
    // the chosen day, Sunday, at 08:00.
    EXPECT_EQ(Reminders(), (std::vector<std::string>{
                               "Clear Stars! 2024-05-12T08:00:00 every 7 days, next 2024-05-12T08:00:00",
                               "Give Stars! 2024-05-09T07:05:00 every 1 days, next 2024-05-09T07:05:00",
                           }));
    // The next start shows the stored day.
    Restart();
    // The later-start script is needed here because this is the second start on the same stored
    // data.
    Run(std::string(kLaterStartToCharts) + kToSettings + kOpenPanel +
        "expect SettingsCanvas/ReminderPanel/Card/DayDropdown value \"Sunday\"\n");
}

TEST_F(RemindersTest, TheDailyTimeIsWorkedOutFromTheStartNotFromTheConfirm) {
    Run(std::string(kFirstStartToCharts) + kToSettings);
    // Moved after the start but before the confirm, so the two possible reference times give
    // different answers: counted from 11:30, the first 11:00 would be on 9 May instead of 8 May.
    now = LocalDateTime::FromParts(2024, 5, 8, 11, 30);
    Run(std::string(kOpenPanel) + "slide SettingsCanvas/ReminderPanel/Card/HourSlider 11\n" + kConfirm);
    // 11:00 had not come at the start (10:00): today, already past now, so it fires next tomorrow.
    EXPECT_EQ(Reminders()[1], "Give Stars! 2024-05-08T11:00:00 every 1 days, next 2024-05-09T11:00:00");
}

TEST_F(RemindersTest, RemindersBlockedByTheSceneAreOnlyCancelled) {
    Run("wait 0.5\n");
    // Set only after the start has scheduled its two reminders, so the empty list at the end shows
    // that SetNotificationConfig cancels the old ones even when it may not send new ones.
    NotificationsManager::Instance->canSendDefaultNotif = false;
    Engine::Log::Capture log;
    NotificationsManager::Instance->SetNotificationConfig();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Default notification blocked from sending by notifications manager"));
    EXPECT_TRUE(Reminders().empty());
}

TEST_F(RemindersTest, AnHourOutsideTheDaySkipsThatReminder) {
    Run("wait 0.5\n");
    auto& controller = *NotificationsManager::Instance->androidNotificationsController;
    // Removes the reminders from the start, so the empty list at the end can only mean that
    // neither call below scheduled anything.
    controller.CancelScheduledAndroidNotifications();
    Engine::Log::Capture log;
    // 24 and -1 lie just outside the valid hours 0 to 23, one at each end.
    controller.SendDailyNotification("Give Stars!", "", 24, 0);
    controller.SendWeeklyNotification("Clear Stars!", "", 1, -1, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Invalid hour set for daily notification:Give Stars!"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Invalid hour set for weekly notification:Clear Stars!"));
    EXPECT_TRUE(Reminders().empty());
}

TEST_F(RemindersTest, AfterADataResetTheNextStartSchedulesTheDefaultsWithoutDoubling) {
    Run(std::string(kFirstStartToCharts) + kToSettings + "hold SettingsCanvas/Page/ResetButton 1.7\n" +
        "wait 2.1\ntap SettingsCanvas/ResetPanel/Card/YesButton\nwait 1\n");
    // With the flag back at 0 the next start schedules the defaults again; a total of two, not
    // four, shows that none from before the reset remain beside them.
    EXPECT_EQ(Engine::Settings::GetInt("sent_default_notification"), 0);
    Restart();
    Run("wait 0.5\n");
    EXPECT_EQ(Reminders().size(), 2u);
}

TEST_F(RemindersTest, AReminderFallingDueWhileTheAppRunsIsAnnounced) {
    Run("wait 0.5\n");
    std::vector<std::string> due;
    // The handler writes to the local list by reference, so it has to be unsubscribed before the
    // test ends.
    auto h = Engine::NotificationScheduler::OnNotificationDue.Subscribe(
        [&](const Engine::ScheduledNotification& n) { due.push_back(n.notification.title); });
    // Exactly the daily reminder's moment; the weekly one is not due until the 13th, so a single
    // title is expected.
    now = LocalDateTime::FromParts(2024, 5, 9, 9, 0);
    Run("wait 1.1\n");
    Engine::NotificationScheduler::OnNotificationDue.Unsubscribe(h);
    EXPECT_EQ(due, std::vector<std::string>{"Give Stars!"});
    // After firing, the first time stays as it was and only the next time moves on by a day.
    EXPECT_EQ(Reminders()[1], "Give Stars! 2024-05-09T09:00:00 every 1 days, next 2024-05-10T09:00:00");
}

TEST_F(RemindersTest, TheNotificationButtonOpensTheAppsSettingsPage) {
    Run(std::string(kFirstStartToCharts) + kToSettings + "tap SettingsCanvas/Page/NotificationSettingsButton\n" +
        "expect-log \"Opened Android Notification Settings\"\n");
    EXPECT_EQ(phone->StartedActivities(),
              std::vector<std::string>{"android.settings.APPLICATION_DETAILS_SETTINGS package:org.larkspur.starchart "
                                       "[android.intent.category.DEFAULT] flags 0x10000000"});
    EXPECT_EQ(phone->OutstandingObjects(), 0);
}

// Built on AppTest and not on RemindersTest, so no simulated phone is installed and the app runs
// as on a desktop.
TEST_F(AppTest, OnTheDesktopNothingIsScheduledAndTheSettingsPageCannotOpen) {
    Engine::Log::Capture log;
    Run(std::string(kFirstStartToCharts) + kToSettings +
        "tap SettingsCanvas/Page/NotificationSettingsButton\nwait 0.5\n");
    EXPECT_TRUE(log.Contains("Notifications are not available on this device"));
    EXPECT_EQ(Engine::Settings::GetInt("sent_default_notification"), 0);
    // Said in plain words, with no words of a phone's settings: where the reminders come from.
    EXPECT_EQ(Get<Engine::Text>("InfoCanvas/InfoPanel/Card/Scroll/Content/Text").text,
              "This device has no notification settings for Larkspur. Its reminders come from your calendar: open "
              "Reminders and choose \"Add to my calendar\".");
}

}  // namespace

namespace {

using Larkspur::Notifications::DayOfWeek;
using Larkspur::Notifications::DesktopReminders;

// Which reminders the desktop shows when its clock moves from one check to the next: the daily
// one at 09:00 and the weekly one on Monday at 08:00.
TEST(DesktopRemindersMoments, EachReminderWhoseMomentCameSinceTheLastCheckOnce) {
    // A check covers the moments after "from" up to and including "to": 09:00:00 counts when it is
    // the end of a step, not when it is the start, so two checks in a row cannot both report it.
    // Three days asleep pass 09:00 three times but give one "Give Stars!", and a step backwards
    // gives nothing.
    struct Case {
        const char* what;
        LocalDateTime from, to;
        std::vector<std::string> due;
    } cases[] = {
        {"the daily moment reached",
         LocalDateTime::FromParts(2024, 5, 8, 8, 59, 59),
         LocalDateTime::FromParts(2024, 5, 8, 9, 0, 0),
         {"Give Stars!"}},
        {"just after it",
         LocalDateTime::FromParts(2024, 5, 8, 9, 0, 0),
         LocalDateTime::FromParts(2024, 5, 8, 9, 0, 59),
         {}},
        {"three days asleep",
         LocalDateTime::FromParts(2024, 5, 8, 10, 0),
         LocalDateTime::FromParts(2024, 5, 11, 10, 0),
         {"Give Stars!"}},
        {"a weekend asleep into Monday 08:00",
         LocalDateTime::FromParts(2024, 5, 11, 10, 0),
         LocalDateTime::FromParts(2024, 5, 13, 8, 0),
         {"Give Stars!", "Clear Stars!"}},
        {"Monday 08:00 by itself",
         LocalDateTime::FromParts(2024, 5, 13, 7, 59, 59),
         LocalDateTime::FromParts(2024, 5, 13, 8, 0),
         {"Clear Stars!"}},
        {"the clock set back over 09:00",
         LocalDateTime::FromParts(2024, 5, 8, 9, 30),
         LocalDateTime::FromParts(2024, 5, 8, 8, 30),
         {}},
    };
    // The order of the titles matters too: the weekend case passes Sunday 09:00 and then Monday
    // 08:00, and expects the daily title before the weekly one.
    for (const auto& c : cases) {
        std::vector<std::string> due;
        for (const auto& d : DesktopReminders::Between(c.from, c.to, 9, 0, DayOfWeek::Monday))
            due.emplace_back(d.title);
        EXPECT_EQ(due, c.due) << c.what;
    }
    // From Sunday 20:00 the weekly reminder at Monday 08:00 comes before the daily one at 09:00,
    // so the earlier of the two is returned.
    EXPECT_EQ(DesktopReminders::Next(LocalDateTime::FromParts(2024, 5, 12, 20, 0), 9, 0, DayOfWeek::Monday).ToString(),
              "2024-05-13T08:00:00");
    // Asked at exactly 08:00, the weekly moment no longer counts as next, and the answer is the
    // daily one an hour later.
    EXPECT_EQ(DesktopReminders::Next(LocalDateTime::FromParts(2024, 5, 13, 8, 0), 9, 0, DayOfWeek::Monday).ToString(),
              "2024-05-13T09:00:00");
}

}  // namespace
