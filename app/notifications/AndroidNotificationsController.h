#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/device/LocalDateTime.h"

namespace Engine {
class NotificationScheduler;
struct NotificationChannel;
}  // namespace Engine

namespace Larkspur::Notifications {

// Talks to the device's notification scheduler: the reminder channel, the permission, and the
// daily and weekly reminders with their first fire times worked out from `now`. On a device
// without a scheduler (a plain desktop) every call does nothing.
class AndroidNotificationsController : public Engine::Component {
public:
    static constexpr const char* kChannelId = "default_channel";
    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kDailyIntentData = R"({"title": "Daily_Notification", "data": "200"})";
    static constexpr const char* kWeeklyIntentData = R"({"title": "Weekly_Notification", "data": "200"})";
    static Engine::NotificationChannel ReminderChannel();

    // The local date and time when the controller was made; every fire time is worked out from it.
    Engine::LocalDateTime now = Engine::LocalDateTime::Now();

    // Whether the device has a scheduler at all.
    bool IsAvailable() const;

    void RequestAuthorization();
    void RegisterNotificationChannel();
    void CancelScheduledAndroidNotifications();
    void SendDailyNotification(const std::string& title, const std::string& body, int hour, int minutes);
    // `day` is 0 Sunday, 1 Monday ... 6 Saturday.
    void SendWeeklyNotification(const std::string& title, const std::string& body, int day, int hour, int minutes);
    void SendNotification(const std::string& title, const std::string& body, Engine::LocalDateTime fireTime);

    // The first fire times, from `now`.
    Engine::LocalDateTime DailyFireTime(int hour, int minutes) const;
    Engine::LocalDateTime WeeklyFireTime(int day, int hour, int minutes) const;

private:
    std::shared_ptr<Engine::NotificationScheduler> Scheduler() const;
};

}  // namespace Larkspur::Notifications
