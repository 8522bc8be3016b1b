/*
 * Moves the reminder day, hour and minute between the settings and the Android controller, which
 * schedules one weekly and one daily reminder from them. OnCreate claims the single instance and
 * finds the controllers; OnStart relies on both, loads the stored values and sends the defaults
 * once. SetNotificationConfig stores new values and schedules again. Both paths cancel the old
 * reminders before SendDefaultNotification, which only logs a warning while canSendDefaultNotif is
 * false.
 */
#include "app/notifications/NotificationsManager.h"

#include "app/notifications/AndroidNotificationsController.h"
#include "app/notifications/IOSNotificationsController.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::Notifications {

using Engine::Log;
using Engine::Settings;

Engine::Ref<NotificationsManager> NotificationsManager::instance_;
// A const reference to the private instance_: other classes see each change of it but cannot
// assign it.
const Engine::Ref<NotificationsManager>& NotificationsManager::Instance = NotificationsManager::instance_;

int NotificationsManager::StoredDay(DayOfWeek day) {
    const int d = static_cast<int>(day);
    if (d < 0 || d > 6) return 0;
    // Shifts a week that starts on Sunday to one that starts on Monday: Sunday 0 becomes 6, Monday
    // 1 becomes 0, Wednesday 3 becomes 9 % 7 = 2.
    return (d + 6) % 7;
}

// The inverse of StoredDay: 2 becomes 3, Wednesday, and 6 becomes 0, Sunday. The range is tested
// before the shift, as a stored -1 would otherwise turn into 0 and pass for Sunday.
DayOfWeek NotificationsManager::StoredDayOfWeek() {
    const int stored = Settings::GetInt("notification_day", 0);
    return static_cast<DayOfWeek>(stored >= 0 && stored <= 6 ? (stored + 1) % 7 : 1);
}

void NotificationsManager::OnCreate() {
    // A later instance stops here, before it is kept across loads or looks for controllers.
    if (!Engine::KeepFirstInstance(instance_, *this)) return;
    object().KeepAcrossLoads();
    // Only a reference left unset is looked up, so one set in the scene is never replaced.
    if (!androidNotificationsController || !iosNotificationsController) {
        if (Engine::Object* managers = runtime().FindWithTag("Managers")) {
            if (!androidNotificationsController)
                androidNotificationsController = managers->GetComponent<AndroidNotificationsController>();
            if (!iosNotificationsController)
                iosNotificationsController = managers->GetComponent<IOSNotificationsController>();
        }
    }
}

void NotificationsManager::OnStart() {
    // An instance that lost its place in OnCreate may still be started; it must not schedule a
    // second set of reminders.
    if (instance_.get() != this) return;
    if (!androidNotificationsController) {
        Log::Warning("No notifications controller found; reminders are not scheduled");
        return;
    }
    if (!androidNotificationsController->IsAvailable()) {
        // A device without a scheduler: nothing to ask for, nothing to schedule, nothing recorded as sent.
        Log::Info("Notifications are not available on this device");
        return;
    }
    androidNotificationsController->RequestAuthorization();
    androidNotificationsController->RegisterNotificationChannel();
    // Loaded ahead of the checks below, so the manager holds the stored choice even when no
    // defaults are sent on this start.
    hour = Settings::GetInt("notification_hour", 9);
    minutes = Settings::GetInt("notification_minutes", 0);
    dayOfWeek = StoredDayOfWeek();
    if (!canSendDefaultNotif) return;
    if (Settings::GetInt("sent_default_notification", 0) != 0) {
        Log::Info("Already sent default notification");
        return;
    }
    // Reminders left with the device by an earlier run (a data reset keeps them) would otherwise be doubled.
    androidNotificationsController->CancelScheduledAndroidNotifications();
    SendDefaultNotification();
    hasSentDefaultNotif = true;
    // Kept in the settings, so later runs stop at the check above. A start that returned earlier
    // leaves it unset, and a later one tries again.
    Settings::SetInt("sent_default_notification", 1);
}

// Adds reminders without removing any, so both callers cancel first.
void NotificationsManager::SendDefaultNotification() {
    if (!canSendDefaultNotif) {
        Log::Warning("Default notification blocked from sending by notifications manager");
        return;
    }
    if (!androidNotificationsController) return;
    // The weekly reminder goes on the day the parent chose (Monday until one is chosen), at 08:00.
    androidNotificationsController->SendWeeklyNotification(Engine::Tr(kWeeklyTitle), Engine::Tr(kWeeklyText),
                                                           static_cast<int>(dayOfWeek), 8, 0);
    // The daily reminder follows the chosen hour and minutes; the weekly one takes only its day
    // from the choice.
    androidNotificationsController->SendDailyNotification(Engine::Tr(kDailyTitle), Engine::Tr(kDailyText), hour,
                                                          minutes);
    Log::Info("Android default notifications sent");
}

void NotificationsManager::SetNotificationConfig() {
    // Stored in the form that counts from Monday, which StoredDayOfWeek turns back on loading.
    Settings::SetInt("notification_day", StoredDay(dayOfWeek));
    Settings::SetInt("notification_hour", hour);
    Settings::SetInt("notification_minutes", minutes);
    // Without this the reminders at the old time would go on firing beside the new ones.
    if (androidNotificationsController) androidNotificationsController->CancelScheduledAndroidNotifications();
    SendDefaultNotification();
    Log::Info("Set & updated notification config");
}

// Only fireTime decides when the notification fires; the subtitle and the number of seconds are
// ignored. A missing controller is thrown inside the try block so that it is logged like a failure
// of the controller, and neither reaches the caller.
void NotificationsManager::SendNotifications(const std::string& title, const std::string& body, const std::string&, int,
                                             Engine::LocalDateTime fireTime) {
    Log::Info("Android notification sending: " + Engine::Printable(title));
    try {
        if (!androidNotificationsController) throw std::runtime_error("no notifications controller");
        androidNotificationsController->SendNotification(title, body, fireTime);
    } catch (const std::exception& ex) {
        Log::Warning("Cannot send Android notification. An error has occurred: " + std::string(ex.what()));
    }
}

}  // namespace Larkspur::Notifications
