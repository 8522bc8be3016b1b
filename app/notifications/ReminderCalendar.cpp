/*
 * Builds a calendar text in memory and leaves its delivery to handOver, a function set from
 * elsewhere. Make writes the frame and calls Event twice, and each line of content passes through
 * Line, which folds it and adds the line end. Titles and texts are escaped before they are folded,
 * so the added backslashes count towards the width. Event times carry no zone; only the stamp is
 * in UTC.
 */
#include "app/notifications/ReminderCalendar.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "app/notifications/NotificationsManager.h"
#include "engine/locale/Translation.h"

namespace Larkspur::Notifications {

std::function<Engine::Result<std::string>(const std::string&, const std::string&)> ReminderCalendar::handOver;

namespace {

// Indexed by the DayOfWeek number, so Sunday must stay first.
const char* const kByDay[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Lines longer than 75 octets are folded: CRLF and a space, never inside a UTF-8 character.
std::string Line(const std::string& content) {
    std::string out;
    std::size_t start = 0, width = 75;
    // 160 plain ASCII octets become pieces of 75, 74 and 11. The subtraction cannot wrap, as start
    // never passes the end of the content.
    while (content.size() - start > width) {
        // More than width octets remain, so end is a valid index. Stepping back from continuation
        // bytes puts the cut before a whole character.
        std::size_t end = start + width;
        while (end > start && (static_cast<unsigned char>(content[end]) & 0xC0) == 0x80) --end;
        out += content.substr(start, end - start) + "\r\n ";
        start = end;
        width = 74;  // the space that begins a continued line counts
    }
    return out + content.substr(start) + "\r\n";
}

std::string Date(const Engine::LocalDateTime& t) {
    return fmt::format("{0:04}{1:02}{2:02}", t.Year(), t.Month(), t.Day());
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // Fills the local struct, not a buffer shared with other callers. Its years count from 1900
    // and its months from 0, hence the additions below.
    gmtime_r(&now, &utc);
    return fmt::format("{0:04}{1:02}{2:02}T{3:02}{4:02}{5:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Title and text must come in unescaped, since escaping twice would double the backslashes. The
// rule is written as it is, because its semicolons separate parts.
std::string Event(const std::string& uid, const std::string& stamp, const std::string& start, const std::string& rule,
                  const std::string& title, const std::string& text) {
    std::string e;
    e += Line("BEGIN:VEVENT");
    e += Line("UID:" + uid);
    e += Line("DTSTAMP:" + stamp);
    e += Line("DTSTART:" + start);
    e += Line("DURATION:PT15M");
    e += Line("RRULE:" + rule);
    e += Line("SUMMARY:" + ReminderCalendar::Escape(title));
    e += Line("DESCRIPTION:" + ReminderCalendar::Escape(text));
    e += Line("TRANSP:TRANSPARENT");
    e += Line("BEGIN:VALARM");
    e += Line("ACTION:DISPLAY");
    e += Line("TRIGGER:PT0S");
    e += Line("DESCRIPTION:" + ReminderCalendar::Escape(title + " " + text));
    e += Line("END:VALARM");
    e += Line("END:VEVENT");
    return e;
}

}  // namespace

// A raw line break would end the property early, so it becomes a backslash and an n; a carriage
// return is dropped, which makes CRLF a single break. "a, b;c" becomes "a\, b\;c".
std::string ReminderCalendar::Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string ReminderCalendar::Make(int hour, int minute, DayOfWeek weeklyDay, const Engine::LocalDateTime& now) {
    // Taken once, so both events carry the same stamp.
    const std::string stamp = UtcStamp();
    // The first daily reminder today (a calendar shows a past first occurrence as past, and repeats
    // it from there); the first weekly one on the chosen day of this week or the next.
    const int day = static_cast<int>(weeklyDay);
    // Adding 7 keeps the remainder from going negative: on a Friday (5) with Monday (1) chosen, (1
    // - 5 + 7) % 7 = 3 days ahead. When today is the chosen day the result is 0, even after 08:00.
    const Engine::LocalDateTime weekly = now.AddDays((day - now.DayOfWeek() + 7) % 7);
    std::string ics;
    ics += Line("BEGIN:VCALENDAR");
    ics += Line("VERSION:2.0");
    ics += Line("PRODID:-//Larkspur//Reminders//EN");
    ics += Line("CALSCALE:GREGORIAN");
    ics += Line("METHOD:PUBLISH");
    // The uid is fixed, so files made at different times name the same event.
    ics += Event("daily-reminder@larkspur.example", stamp, fmt::format("{0}T{1:02}{2:02}00", Date(now), hour, minute),
                 "FREQ=DAILY", Engine::Tr(NotificationsManager::kDailyTitle),
                 Engine::Tr(NotificationsManager::kDailyText));
    // The start date falls on the weekday that BYDAY names, as both come from the same day number.
    ics += Event("weekly-reminder@larkspur.example", stamp, Date(weekly) + "T080000",
                 std::string("FREQ=WEEKLY;BYDAY=") + kByDay[day % 7], Engine::Tr(NotificationsManager::kWeeklyTitle),
                 Engine::Tr(NotificationsManager::kWeeklyText));
    ics += Line("END:VCALENDAR");
    return ics;
}

}  // namespace Larkspur::Notifications
