#pragma once
#include <string>

#include "app/notifications/DayOfWeek.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"

namespace Larkspur::Notifications {

class AndroidNotificationsController;
class IOSNotificationsController;

// Keeps the two reminders scheduled: the defaults once, on the first start, and both afresh
// whenever the parent confirms new settings. One for the whole run, kept across scene loads.
class NotificationsManager : public Engine::Component {
public:
    static const Engine::Ref<NotificationsManager>& Instance;

    static constexpr const char* kDailyTitle = Engine::N_("Give Stars!");
    static constexpr const char* kDailyText = Engine::N_("Remember to give a star for each task completed today!");
    static constexpr const char* kWeeklyTitle = Engine::N_("Clear Stars!");
    static constexpr const char* kWeeklyText = Engine::N_("Remember to clear all stars or tasks from last week!");

    // Set in the scene; taken from the object tagged "Managers" when left unset.
    Engine::Ref<AndroidNotificationsController> androidNotificationsController;
    Engine::Ref<IOSNotificationsController> iosNotificationsController;
    bool canSendDefaultNotif = false;

    bool hasSentDefaultNotif = false;
    // The values chosen in the panel.
    DayOfWeek dayOfWeek = DayOfWeek::Monday;
    int hour = 9;
    int minutes = 0;

    void OnCreate() override;
    void OnStart() override;

    void SetNotificationConfig();
    void SendDefaultNotification();
    void SendNotifications(const std::string& title, const std::string& body, const std::string& subtitle,
                           int fireTimeInSeconds, Engine::LocalDateTime fireTime);

    // "notification_day" counts from Monday: 0 Monday ... 6 Sunday; a day outside the week is 0.
    static int StoredDay(DayOfWeek day);
    // The day kept under "notification_day" (Monday when none is kept or it is not a day).
    static DayOfWeek StoredDayOfWeek();

private:
    static Engine::Ref<NotificationsManager> instance_;
};

}  // namespace Larkspur::Notifications
