#pragma once

namespace Engine {

// The week's first day as the family's calendar has it: the settings' choice ("weekStart":
// "monday", "sunday" or "saturday"), else the locale's (LC_TIME, through glibc's
// _NL_TIME_FIRST_WEEKDAY), else Monday, the app's own week (and that of the C and POSIX
// locales, which name no country). Only the order the days are shown in follows it: the stored
// files keep their Monday-first days.
class WeekStart {
public:
    static constexpr const char* kSettingKey = "weekStart";

    // 0 Sunday, 1 Monday ... 6 Saturday (as LocalDateTime::DayOfWeek).
    static int FirstDay();
    // The locale's first day, Monday without one.
    static int OfLocale();
    // From glibc's values: the day _NL_TIME_WEEK_1STDAY names (a date as YYYYMMDD) and
    // _NL_TIME_FIRST_WEEKDAY, counted from it (1 is that day).
    static int FromGlibc(unsigned week1stDay, int firstWeekday);
    // The day a column shows, 1 (Monday) to 7 (Sunday), for column 0 to 6 when the week
    // starts on `firstDay`.
    static int DayInColumn(int column, int firstDay);
};

}  // namespace Engine
