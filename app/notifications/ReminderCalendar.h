#pragma once
#include <functional>
#include <string>

#include "app/notifications/DayOfWeek.h"
#include "engine/core/Result.h"
#include "engine/device/LocalDateTime.h"

namespace Larkspur::Notifications {

// The reminders as an iCalendar file (RFC 5545), for a device that cannot schedule notifications
// itself (the browser, the plain desktop): the family's own calendar reminds the parent, even
// while Larkspur is closed. Two repeating events, each with an alarm at its start: "Give Stars!"
// every day at the chosen time, and "Clear Stars!" every week on the chosen day at 08:00, in the
// language in use. Times are the device's local wall-clock time (floating), as the app keeps them.
class ReminderCalendar {
public:
    static constexpr const char* kFileName = "larkspur-reminders.ics";
    static constexpr const char* kMediaType = "text/calendar";

    // The file's text (CRLF line ends, long lines folded). `now` is the moment it is made: the
    // first events fall on or after its day, and it stamps the events.
    static std::string Make(int hour, int minute, DayOfWeek weeklyDay, const Engine::LocalDateTime& now);

    // A TEXT value with its backslashes, semicolons, commas and line breaks escaped.
    static std::string Escape(const std::string& text);

    // Hands the file to the device (the desktop: written into the documents folder and opened
    // with its calendar; the browser: shared or downloaded). Unset where there is none; gives
    // where it went (a path, or empty when handed over), or why not.
    static std::function<Engine::Result<std::string>(const std::string& fileName, const std::string& text)> handOver;
    static bool Available() { return static_cast<bool>(handOver); }
};

}  // namespace Larkspur::Notifications
