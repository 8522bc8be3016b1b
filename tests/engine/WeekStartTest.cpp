// The week's first day: the settings' choice, else the locale's (glibc's LC_TIME), else Monday.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/locale/WeekStart.h"
#include "engine/store/Settings.h"
#include "support/Locales.h"
#include "support/TempHome.h"

namespace {

using Engine::WeekStart;

TEST(WeekStart, GlibcsDayIsCountedFromItsFirstWeekDate) {
    struct Case {
        unsigned week1stDay;
        int firstWeekday;
        int expected;
    };
    // 1997-11-30 was a Sunday, 1997-12-01 a Monday.
    for (const Case& c : {Case{19971130, 1, 0}, Case{19971130, 2, 1}, Case{19971130, 7, 6}, Case{19971201, 1, 1},
                          Case{19971201, 7, 0}, Case{0, 1, 1}, Case{19971130, 9, 1}})
        EXPECT_EQ(WeekStart::FromGlibc(c.week1stDay, c.firstWeekday), c.expected)
            << c.week1stDay << " " << c.firstWeekday;
}

TEST(WeekStart, TheColumnsRunFromTheFirstDay) {
    for (int column = 0; column < 7; ++column) EXPECT_EQ(WeekStart::DayInColumn(column, 1), column + 1);
    // From Sunday: Sunday (7), then Monday (1) to Saturday (6).
    EXPECT_EQ(WeekStart::DayInColumn(0, 0), 7);
    EXPECT_EQ(WeekStart::DayInColumn(1, 0), 1);
    EXPECT_EQ(WeekStart::DayInColumn(6, 0), 6);
    EXPECT_EQ(WeekStart::DayInColumn(0, 6), 6);
    EXPECT_EQ(WeekStart::DayInColumn(1, 6), 7);
}

// Under LC_TIME=en_US.UTF-8 the week starts on Sunday, under es_ES.UTF-8 on Monday; the C locale
// and no locale keep the app's Monday; the settings' choice goes first.
class WeekStartOfTheLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestSupport::Locales::Get().ok())
            GTEST_SKIP() << "no en_US.UTF-8 and es_ES.UTF-8, and localedef cannot make them";
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
        ::unsetenv("LC_ALL");
        ::unsetenv("LANG");
        if (!TestSupport::Locales::Get().dir().empty())
            ::setenv("LOCPATH", TestSupport::Locales::Get().dir().c_str(), 1);
        Engine::Settings::Reload();
    }
    void TearDown() override {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"}) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        Engine::Settings::DeleteKey(WeekStart::kSettingKey);
    }
    static int Under(const char* lcTime) {
        ::setenv("LC_TIME", lcTime, 1);
        return WeekStart::FirstDay();
    }

    TestSupport::TempHome home;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(WeekStartOfTheLocale, FollowsLcTimeWithTheSettingFirst) {
    EXPECT_EQ(Under("en_US.UTF-8"), 0);
    EXPECT_EQ(Under("es_ES.UTF-8"), 1);
    EXPECT_EQ(Under("C"), 1);
    EXPECT_EQ(Under("POSIX"), 1);
    EXPECT_EQ(Under("xx_NOWHERE.UTF-8"), 1);  // a locale the machine does not have
    ::setenv("LC_ALL", "en_US.UTF-8", 1);     // LC_ALL over LC_TIME
    EXPECT_EQ(Under("es_ES.UTF-8"), 0);
    ::unsetenv("LC_ALL");
    Engine::Settings::SetString(WeekStart::kSettingKey, "monday");
    EXPECT_EQ(Under("en_US.UTF-8"), 1);
    Engine::Settings::SetString(WeekStart::kSettingKey, "sunday");
    EXPECT_EQ(Under("es_ES.UTF-8"), 0);
    Engine::Settings::SetString(WeekStart::kSettingKey, "saturday");
    EXPECT_EQ(Under("es_ES.UTF-8"), 6);
    Engine::Settings::SetString(WeekStart::kSettingKey, "");
    EXPECT_EQ(Under("en_US.UTF-8"), 0);
}

}  // namespace
