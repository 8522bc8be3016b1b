/*
 * Calls the current scheduler's CheckDue at most once per interval of runtime time and reports
 * when the next such check is due.
 */
#include "engine/device/NotificationDueSystem.h"

#include <limits>

#include "engine/core/Runtime.h"
#include "engine/device/NotificationScheduler.h"

namespace Engine {

void NotificationDueSystem::EarlyUpdate(Runtime& runtime) {
    const double now = runtime.time().time;
    if (now - lastCheck_ < interval || !NotificationScheduler::Available()) return;
    // Set before the check, so one that throws still waits a full interval.
    lastCheck_ = now;
    Runtime::Guard("NotificationDueSystem", [] {
        if (auto scheduler = NotificationScheduler::Current()) scheduler->CheckDue(LocalDateTime::Now());
    });
}

double NotificationDueSystem::NextWakeTime(const Runtime&) const {
    if (!NotificationScheduler::Available()) return std::numeric_limits<double>::infinity();
    return lastCheck_ + interval;
}

}  // namespace Engine
