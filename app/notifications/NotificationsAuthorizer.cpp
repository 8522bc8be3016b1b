/*
 * Registers the reminder channel whether or not permission is granted, as the outcome of the
 * request is not looked at; without a scheduler neither step runs.
 */
#include "app/notifications/NotificationsAuthorizer.h"

#include "app/notifications/AndroidNotificationsController.h"
#include "engine/device/NotificationScheduler.h"

namespace Larkspur::Notifications {

void NotificationsAuthorizer::OnStart() {
    auto scheduler = Engine::NotificationScheduler::Current();
    if (!scheduler) return;
    if (scheduler->Permission() != Engine::NotificationPermission::Granted) scheduler->RequestPermission();
    scheduler->RegisterChannel(AndroidNotificationsController::ReminderChannel());
}

}  // namespace Larkspur::Notifications
