/*
 * Shows reminders while the app runs by watching the device's clock pass their moments.
 * EarlyUpdate asks Between what fell due since the last check, passes it to show, then uses Next
 * to set the wake time. Both rest on DailyAfter and WeeklyAfter, so showing and waking follow one
 * rule. checked_ is device time, while lastCheck_ and wake_ are frame time and must not be mixed
 * with it.
 */
#include "app/notifications/DesktopReminders.h"

#include <algorithm>

#include "app/notifications/NotificationsManager.h"
#include "engine/core/Runtime.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/locale/Translation.h"
#include "engine/store/Settings.h"

namespace Larkspur::Notifications {

using Engine::LocalDateTime;

std::function<void(const std::string&, const std::string&)> DesktopReminders::show;

namespace {

constexpr int kWeeklyHour = 8;
// The longest the app sleeps between two checks of the device's clock.
constexpr double kLongestSleep = 60;

// The first daily moment after `t`.
LocalDateTime DailyAfter(LocalDateTime t, int hour, int minute) {
    LocalDateTime m = t.Date().AddHours(hour).AddMinutes(minute);
    // Strictly after t: at exactly 09:00 a 09:00 reminder gives tomorrow, so one shown on the
    // moment is not shown again at the next check.
    return m > t ? m : m.AddDays(1);
}

// The first weekly moment after `t`.
LocalDateTime WeeklyAfter(LocalDateTime t, DayOfWeek day) {
    // Adding 7 keeps the result in 0 to 6: from Saturday (6) to Sunday (0), -6 becomes 1.
    const int ahead = ((static_cast<int>(day) - t.DayOfWeek()) % 7 + 7) % 7;
    LocalDateTime m = t.Date().AddDays(ahead).AddHours(kWeeklyHour);
    return m > t ? m : m.AddDays(7);
}

struct Chosen {
    int hour, minute;
    DayOfWeek day;
};

// As the Reminders panel stores them (the phone's defaults until the parent chooses).
Chosen Stored() {
    const int hour = Engine::Settings::GetInt("notification_hour", 9);
    const int minute = Engine::Settings::GetInt("notification_minutes", 0);
    // Stored values outside the clock's range are pulled in, so an hour of 30 counts as 23.
    return {std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), NotificationsManager::StoredDayOfWeek()};
}

}  // namespace

bool DesktopReminders::Available() { return show && !Engine::NotificationScheduler::Available(); }

std::vector<DesktopReminders::Due> DesktopReminders::Between(LocalDateTime from, LocalDateTime to, int hour, int minute,
                                                             DayOfWeek weeklyDay) {
    std::vector<Due> due;
    // Tests just the first moment after from, so three days asleep still give one daily reminder.
    if (DailyAfter(from, hour, minute) <= to)
        due.push_back({NotificationsManager::kDailyTitle, NotificationsManager::kDailyText});
    if (WeeklyAfter(from, weeklyDay) <= to)
        due.push_back({NotificationsManager::kWeeklyTitle, NotificationsManager::kWeeklyText});
    return due;
}

LocalDateTime DesktopReminders::Next(LocalDateTime now, int hour, int minute, DayOfWeek weeklyDay) {
    return std::min(DailyAfter(now, hour, minute), WeeklyAfter(now, weeklyDay));
}

void DesktopReminders::EarlyUpdate(Engine::Runtime& runtime) {
    const double time = runtime.time().time;
    // Goes on when a second has passed or the wake time has come; lastCheck_ starts far in the
    // past so the first frame gets through.
    if (time < lastCheck_ + 1 && time < wake_) return;
    lastCheck_ = time;
    const LocalDateTime now = LocalDateTime::Now();
    const Chosen chosen = Stored();
    // The first check has no earlier time to compare with, so it shows nothing. Nor does a clock
    // that was set back; checked_ then takes the new time.
    if (checked_ && now > *checked_ && Available()) {
        for (const Due& d : Between(*checked_, now, chosen.hour, chosen.minute, chosen.day))
            show(Engine::Tr(d.title), Engine::Tr(d.text));
    }
    checked_ = now;
    const double untilNext = static_cast<double>(
        (Next(now, chosen.hour, chosen.minute, chosen.day).seconds() - now.seconds()));
    // A moment three hours away gives a wake in 60 s, and one due in under a second waits a full
    // second.
    wake_ = time + std::clamp(untilNext, 1.0, kLongestSleep);
}

}  // namespace Larkspur::Notifications
