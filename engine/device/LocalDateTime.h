#pragma once
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A moment on the device's local calendar and wall clock, to the second, as a phone's
// notification scheduler and the app's reminders see it. No time zone travels with it.
//
// Now() reads the wall clock unless a clock has been set (tests set one to start "on a
// Wednesday at 10:00"); everything on the device side that needs the present asks Now().
class LocalDateTime {
public:
    LocalDateTime() = default;
    static LocalDateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // Seconds since 1970-01-01 00:00:00 on the local calendar.
    static LocalDateTime FromSeconds(std::int64_t seconds) { return LocalDateTime(seconds); }
    // "2024-05-08T10:00:00" (the form written to files; a blank may stand for the "T").
    static std::optional<LocalDateTime> Parse(std::string_view text);

    static LocalDateTime Now();
    // Replaces the wall clock (an empty function puts it back). Class-wide.
    static void SetClock(std::function<LocalDateTime()> clock);
    static void ResetClock() { SetClock({}); }

    std::int64_t seconds() const { return seconds_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 0 Sunday, 1 Monday ... 6 Saturday.
    int DayOfWeek() const;
    // Midnight of the same day.
    LocalDateTime Date() const;

    LocalDateTime AddDays(int days) const { return LocalDateTime(seconds_ + std::int64_t{days} * 86400); }
    LocalDateTime AddHours(int hours) const { return LocalDateTime(seconds_ + std::int64_t{hours} * 3600); }
    LocalDateTime AddMinutes(int minutes) const { return LocalDateTime(seconds_ + std::int64_t{minutes} * 60); }
    LocalDateTime AddSeconds(std::int64_t s) const { return LocalDateTime(seconds_ + s); }

    // "2024-05-08T10:00:00".
    std::string ToString() const;

    // A moment to keep across restarts, which may happen in another time zone: this local time
    // written as UTC by the zone's offset now, "2024-05-08T08:00:00Z".
    std::string ToUtcString() const;
    // Reads ToUtcString's form back into the local time of the zone now, and a local time
    // without a zone (the form written before) as it stands.
    static std::optional<LocalDateTime> ParseMoment(std::string_view text);
    // The device's time zone's offset from UTC now, in seconds (east of Greenwich positive).
    static std::int64_t ZoneOffsetNow();

    // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads the defaulted comparison's 0
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;

private:
    explicit LocalDateTime(std::int64_t seconds) : seconds_(seconds) {}
    std::chrono::year_month_day Ymd() const;
    std::int64_t SecondOfDay() const;
    std::int64_t seconds_ = 0;
};

}  // namespace Engine
