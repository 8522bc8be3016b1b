/*
 * Holds a date and time as one count of seconds since 1970-01-01 on the local calendar. FromParts
 * makes that count from calendar fields, for parsed text and the system clock alike; Ymd and
 * SecondOfDay split it again, and ToString and the getters from year to second read those two. The
 * one shared state is the replaceable clock, guarded by a mutex.
 */
#include "engine/device/LocalDateTime.h"

#include <ctime>
#include <mutex>

#include <fmt/format.h>

namespace Engine {

namespace {
std::mutex clockMutex;
std::function<LocalDateTime()> clockOverride;

// Rounds down where C++ division rounds towards zero, so a moment before 1970 falls on the right
// day: -1 gives day -1, and SecondOfDay then gives 86399, which is 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// Checks none of its parts; Parse does that before it calls. An hour of 24 simply counts on into
// the next day.
LocalDateTime LocalDateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    return LocalDateTime(std::int64_t{days.time_since_epoch().count()} * 86400 + hour * 3600 + minute * 60 + second);
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s) != 7) return std::nullopt;
    if (sep != 'T' && sep != ' ') return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // ok() knows the lengths of months and leap years, so 2023-02-29 is refused here. The lower
    // bounds matter because %2d also reads a signed number such as -5.
    if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return FromParts(y, mo, d, h, mi, s);
}

LocalDateTime LocalDateTime::Now() {
    {
        // The set clock runs with clockMutex held, so it must not call Now() or SetClock() itself.
        std::lock_guard lock(clockMutex);
        if (clockOverride) return clockOverride();
    }
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The system may report a leap second as 60, which would otherwise count on into the next
    // minute.
    return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec > 59 ? 59 : local.tm_sec);
}

void LocalDateTime::SetClock(std::function<LocalDateTime()> clock) {
    std::lock_guard lock(clockMutex);
    clockOverride = std::move(clock);
}

std::chrono::year_month_day LocalDateTime::Ymd() const {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{FloorDiv(seconds_, 86400)}}};
}

std::int64_t LocalDateTime::SecondOfDay() const { return seconds_ - FloorDiv(seconds_, 86400) * 86400; }

int LocalDateTime::Year() const { return static_cast<int>(Ymd().year()); }
int LocalDateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Ymd().month())); }
int LocalDateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd().day())); }
int LocalDateTime::Hour() const { return static_cast<int>(SecondOfDay() / 3600); }
int LocalDateTime::Minute() const { return static_cast<int>(SecondOfDay() / 60 % 60); }
int LocalDateTime::Second() const { return static_cast<int>(SecondOfDay() % 60); }

int LocalDateTime::DayOfWeek() const {
    return static_cast<int>(
        std::chrono::weekday{std::chrono::sys_days{std::chrono::days{FloorDiv(seconds_, 86400)}}}.c_encoding());
}

LocalDateTime LocalDateTime::Date() const { return LocalDateTime(FloorDiv(seconds_, 86400) * 86400); }

std::string LocalDateTime::ToString() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", Year(), Month(), Day(), Hour(), Minute(), Second());
}

// Asks the system's clock even while SetClock has replaced the one behind Now().
std::int64_t LocalDateTime::ZoneOffsetNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

std::string LocalDateTime::ToUtcString() const { return FromSeconds(seconds_ - ZoneOffsetNow()).ToString() + "Z"; }

std::optional<LocalDateTime> LocalDateTime::ParseMoment(std::string_view text) {
    // The Z is looked for first, since Parse stops after the seconds and would take a UTC text for
    // local time. With an offset of 7200, 08:00:00Z becomes 10:00:00.
    if (text.empty() || text.back() != 'Z') return Parse(text);
    const auto utc = Parse(text.substr(0, text.size() - 1));
    if (!utc) return std::nullopt;
    return FromSeconds(utc->seconds() + ZoneOffsetNow());
}

}  // namespace Engine
