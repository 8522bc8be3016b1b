#include "engine/device/NotificationDueSystem.h"

#include "engine/core/Runtime.h"
#include "engine/device/NotificationScheduler.h"

namespace Engine {

void NotificationDueSystem::EarlyUpdate(Runtime& runtime) {
    const double now = runtime.time().time;
    if (now - lastCheck_ < interval) return;
    lastCheck_ = now;
    Runtime::Guard("NotificationDueSystem", [] {
        if (auto scheduler = NotificationScheduler::Current()) scheduler->CheckDue(LocalDateTime::Now());
    });
}

}  // namespace Engine
