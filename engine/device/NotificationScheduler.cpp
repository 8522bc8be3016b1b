/*
 * Picks the scheduler for the running device: one set through Use() comes first, then on Android a
 * local one made on demand and kept, otherwise none. One mutex guards both pointers.
 */
#include "engine/device/NotificationScheduler.h"

#include <mutex>

#include "engine/device/Device.h"
#include "engine/device/LocalNotificationScheduler.h"
#include "engine/store/Paths.h"

namespace Engine {

Event<const ScheduledNotification&> NotificationScheduler::OnNotificationDue;

namespace {
std::mutex currentMutex;
std::shared_ptr<NotificationScheduler> chosen;
// The Android device's own, made for the home it was made for; a new home gets a new one.
std::shared_ptr<LocalNotificationScheduler> local;
}  // namespace

std::shared_ptr<NotificationScheduler> NotificationScheduler::Current() {
    std::lock_guard lock(currentMutex);
    if (chosen) return chosen;
    if (!Device::IsAndroid()) return nullptr;
    const auto file = Paths::DeviceDir() / LocalNotificationScheduler::kFileName;
    // The path is worked out on every call that gets here, so a changed folder brings a new
    // scheduler; callers still holding the old one keep it alive.
    if (!local || local->file() != file) local = std::make_shared<LocalNotificationScheduler>(file);
    return local;
}

bool NotificationScheduler::Available() {
    std::lock_guard lock(currentMutex);
    return chosen || Device::IsAndroid();
}

void NotificationScheduler::Use(std::shared_ptr<NotificationScheduler> scheduler) {
    std::lock_guard lock(currentMutex);
    chosen = std::move(scheduler);
    local.reset();
}

}  // namespace Engine
