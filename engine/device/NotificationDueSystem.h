#pragma once
#include "engine/core/System.h"

namespace Engine {

// Once a second of frame time, asks the running device's scheduler which notifications have
// fallen due by the device's clock (LocalDateTime::Now()), so they come up while the app runs.
// A device without a scheduler (the plain desktop, the browser) has nothing to check.
class NotificationDueSystem : public System {
public:
    double interval = 1.0;
    void EarlyUpdate(Runtime& runtime) override;
    // At rest the app still wakes for the next check, where there is a scheduler to ask: where
    // there is none, nothing wakes it.
    double NextWakeTime(const Runtime&) const override;

private:
    double lastCheck_ = -1e9;
};

}  // namespace Engine
