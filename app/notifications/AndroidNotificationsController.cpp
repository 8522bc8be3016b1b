/*
 * Turns reminder times into notifications on the device's scheduler. RegisterNotificationChannel
 * sets up the channel, and the Send methods schedule under that same channel id. The scheduler is
 * fetched afresh for each call, and a null one ends the call quietly. Daily and weekly times are
 * counted from the now field, not from the clock at the time of the call.
 */
#include "app/notifications/AndroidNotificationsController.h"

#include "engine/device/NotificationScheduler.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Notifications {

using Engine::LocalDateTime;
using Engine::Log;

namespace {
// In seconds, the unit used for repeatInterval; a week is 7 times this, 604800.
constexpr std::int64_t kDay = 86400;
}

Engine::NotificationChannel AndroidNotificationsController::ReminderChannel() {
    Engine::NotificationChannel c;
    // Must stay the id the Send methods pass to Schedule, or their notifications would name a
    // channel that was not registered here.
    c.id = kChannelId;
    c.name = Engine::Tr("Default");
    c.description = Engine::Tr("Generic notifications");
    c.importance = 4;
    return c;
}

std::shared_ptr<Engine::NotificationScheduler> AndroidNotificationsController::Scheduler() const {
    return Engine::NotificationScheduler::Current();
}

bool AndroidNotificationsController::IsAvailable() const { return Scheduler() != nullptr; }

void AndroidNotificationsController::RequestAuthorization() {
    auto scheduler = Scheduler();
    if (!scheduler) return;
    // Once permission is granted, the parent is not asked again and the setting below is not
    // written.
    if (scheduler->Permission() == Engine::NotificationPermission::Granted) return;
    // Kept for the stored files; nothing reads this key.
    Engine::Settings::SetInt("sentdefaultnotification", 0);
    scheduler->RequestPermission();
}

void AndroidNotificationsController::RegisterNotificationChannel() {
    if (auto scheduler = Scheduler()) scheduler->RegisterChannel(ReminderChannel());
}

void AndroidNotificationsController::CancelScheduledAndroidNotifications() {
    if (auto scheduler = Scheduler()) scheduler->CancelAll();
}

LocalDateTime AndroidNotificationsController::DailyFireTime(int hour, int minutes) const {
    LocalDateTime fire = now.Date().AddHours(hour).AddMinutes(minutes);
    // With now at 10:00, a 09:00 reminder moves to tomorrow, while an 11:00 one stays today. A
    // time equal to now also stays today.
    if (fire < now) fire = fire.AddDays(1);
    return fire;
}

LocalDateTime AndroidNotificationsController::WeeklyFireTime(int day, int hour, int minutes) const {
    // In C++ the remainder of a negative number is negative or zero, so 7 is added and the
    // remainder taken again to land in 0 to 6. From Friday (5) to Monday (1): -4 % 7 is -4, plus 7
    // is 3 days ahead.
    const int daysAhead = ((day - now.DayOfWeek()) % 7 + 7) % 7;
    return now.Date().AddDays(daysAhead).AddHours(hour).AddMinutes(minutes);
}

void AndroidNotificationsController::SendDailyNotification(const std::string& title, const std::string& body, int hour,
                                                           int minutes) {
    // Tested before the scheduler is fetched, so a bad hour is logged even on a device that has
    // none.
    if (hour < 0 || hour > 23) {
        Log::Warning("Invalid hour set for daily notification:" + Engine::Printable(title));
        return;
    }
    auto scheduler = Scheduler();
    if (!scheduler) return;
    Engine::Notification n;
    n.title = title;
    n.text = body;
    n.fireTime = DailyFireTime(hour, minutes);
    n.repeatInterval = kDay;
    n.intentData = kDailyIntentData;
    n.shouldAutoCancel = false;
    scheduler->Schedule(n, kChannelId);
}

void AndroidNotificationsController::SendWeeklyNotification(const std::string& title, const std::string& body, int day,
                                                            int hour, int minutes) {
    if (hour < 0 || hour > 23) {
        Log::Warning("Invalid hour set for weekly notification:" + Engine::Printable(title));
        return;
    }
    auto scheduler = Scheduler();
    if (!scheduler) return;
    Engine::Notification n;
    n.title = title;
    n.text = body;
    n.fireTime = WeeklyFireTime(day, hour, minutes);
    n.repeatInterval = 7 * kDay;
    n.intentData = kWeeklyIntentData;
    n.shouldAutoCancel = false;
    scheduler->Schedule(n, kChannelId);
}

void AndroidNotificationsController::SendNotification(const std::string& title, const std::string& body,
                                                      LocalDateTime fireTime) {
    auto scheduler = Scheduler();
    if (!scheduler) return;
    Engine::Notification n;
    n.title = title;
    n.text = body;
    // The caller's time is passed on as given, without the hour check or any link to now. No
    // repeat interval or intent data is set, so those keep the Notification defaults.
    n.fireTime = fireTime;
    scheduler->Schedule(n, kChannelId);
    Log::Info("Android Notification sent: " + Engine::Printable(title));
}

}  // namespace Larkspur::Notifications
