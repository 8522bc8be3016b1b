/*
 * Turns the stored choice, or failing that glibc's locale data, into a weekday from 0 (Sunday) to
 * 6 (Saturday). FirstDay reads the setting on each call, so nothing is cached here; DayInColumn
 * takes its result and renumbers Sunday as 7.
 */
#include "engine/locale/WeekStart.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/device/LocalDateTime.h"
#include "engine/store/Settings.h"

#ifdef __GLIBC__
#include <langinfo.h>
#include <locale.h>
#endif

namespace Engine {

namespace {
constexpr int kMonday = 1;
}

int WeekStart::FromGlibc(unsigned week1stDay, int firstWeekday) {
    const auto year = static_cast<int>(week1stDay / 10000), month = static_cast<int>(week1stDay / 100 % 100),
               day = static_cast<int>(week1stDay % 100);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || firstWeekday < 1 || firstWeekday > 7)
        return kMonday;
    const int base = LocalDateTime::FromParts(year, month, day).DayOfWeek();
    // The -1 is there because firstWeekday counts from 1: 19971130 is a Sunday (base 0), so 2
    // gives (0 + 2 - 1) % 7 = 1, Monday.
    return (base + firstWeekday - 1) % 7;
}

int WeekStart::OfLocale() {
#ifdef __GLIBC__
    // Reads the environment's locale without changing the process's global one.
    locale_t locale = ::newlocale(LC_TIME_MASK, "", nullptr);
    if (!locale) return kMonday;
    const std::string_view name = ::nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    int first = kMonday;
    // The C and POSIX locales (and C.UTF-8) name no country's calendar: the app's own week.
    if (!name.empty() && name != "POSIX" && name != "C" && name.rfind("C.", 0) != 0) {
        // glibc returns this item as a number in the pointer itself, so it must not be
        // dereferenced; the next item points to a byte.
        const auto week1stDay = static_cast<unsigned>(
            reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale)));
        const int firstWeekday = static_cast<unsigned char>(*::nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale));
        first = FromGlibc(week1stDay, firstWeekday);
    }
    ::freelocale(locale);
    return first;
#else
    return kMonday;
#endif
}

int WeekStart::FirstDay() {
    const std::string chosen = Settings::GetString(kSettingKey);
    if (chosen == "monday") return 1;
    if (chosen == "sunday") return 0;
    if (chosen == "saturday") return 6;
    return OfLocale();
}

int WeekStart::DayInColumn(int column, int firstDay) {
    // With firstDay 6, column 1 gives 7 % 7 = 0, returned as 7.
    const int weekday = (firstDay + column) % 7;  // 0 Sunday
    return weekday == 0 ? 7 : weekday;
}

}  // namespace Engine
