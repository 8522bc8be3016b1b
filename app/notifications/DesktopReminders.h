#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/notifications/DayOfWeek.h"
#include "engine/core/System.h"
#include "engine/device/LocalDateTime.h"

namespace Larkspur::Notifications {

// The reminders shown by the desktop itself while the app runs, where the device has no
// scheduler of its own (the plain desktop): "Give Stars!" every day at the time chosen in the
// Reminders panel and "Clear Stars!" on the chosen day at 08:00, as the phone schedules them, in
// the language in use, each shown when its moment comes by the device's clock
// (LocalDateTime::Now()). A moment passed while the app was closed is not shown afterwards; one
// passed while the computer slept is shown once on waking. At rest the app wakes for the next
// moment (at most a minute ahead, so a clock that is changed is followed).
class DesktopReminders : public Engine::System {
public:
    // How the device shows one (the desktop: as a desktop notification). Unset where there is
    // none: then the app runs no such system.
    static std::function<void(const std::string& title, const std::string& text)> show;
    // Whether this device shows the reminders itself while the app runs.
    static bool Available();

    struct Due {
        const char* title;  // untranslated
        const char* text;
    };
    // The reminders whose moment falls after `from` and no later than `to`, for a daily time and
    // a weekly day; each once, however many of its moments there are in between.
    static std::vector<Due> Between(Engine::LocalDateTime from, Engine::LocalDateTime to, int hour, int minute,
                                    DayOfWeek weeklyDay);
    // The first moment of either after `now`.
    static Engine::LocalDateTime Next(Engine::LocalDateTime now, int hour, int minute, DayOfWeek weeklyDay);

    // Once a second of frames that run anyway; at rest, at the next moment.
    void EarlyUpdate(Engine::Runtime& runtime) override;
    double NextWakeTime(const Engine::Runtime&) const override { return wake_; }

private:
    std::optional<Engine::LocalDateTime> checked_;  // the device's time at the last check
    double lastCheck_ = -1e9, wake_ = 0;            // by the frame clock
};

}  // namespace Larkspur::Notifications
