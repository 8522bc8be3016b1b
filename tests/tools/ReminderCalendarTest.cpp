// The reminders as a calendar file, read back with a real iCalendar reader (python3-icalendar,
// tests/tools/check-reminders-ics.py): the daily and the weekly reminder with their rules and
// alarms, in the language in use; and the app's "Add to my calendar" on the desktop, which writes
// the file beside the printed charts and hands it to the desktop's calendar through xdg-open.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/notifications/ReminderCalendar.h"
#include "engine/locale/Translation.h"
#include "support/Spawn.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::Notifications::DayOfWeek;
using Larkspur::Notifications::ReminderCalendar;

using Ran = TestSupport::ShellRun;
using TestSupport::Shell;

using TestSupport::Quoted;

using TestSupport::ReadBytes;

// Whether Debian's python3 has the iCalendar reader (scripts/setup installs python3-icalendar).
bool HaveReader() { return Shell("/usr/bin/python3 -c 'import icalendar'").status == 0; }

Ran Check(const fs::path& file, const std::string& time, const std::string& day, const std::string& daily,
          const std::string& weekly) {
    return Shell("/usr/bin/python3 " +
                 Quoted(std::string(LARKSPUR_SOURCE_DIR) + "/tests/tools/check-reminders-ics.py") + " " +
                 Quoted(file.string()) + " " + time + " " + day + " " + Quoted(daily) + " " + Quoted(weekly));
}

class ReminderFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveReader()) GTEST_SKIP() << "python3-icalendar is not installed (scripts/setup installs it)";
    }
    void TearDown() override { Engine::Translation::Use(""); }
    TestSupport::TempHome home;
};

TEST_F(ReminderFile, HoldsTheChosenRulesAndAlarmsInTheLanguageInUse) {
    // Made on a Monday at 10:00: the daily reminder at 07:05 and the weekly one on Wednesday, and
    // Sunday (the end of the week as the app counts it, the start of one as the rule's days do).
    const auto monday = Engine::LocalDateTime::FromParts(2027, 1, 4, 10, 0);
    const struct {
        const char* language;
        int hour, minute;
        DayOfWeek day;
        const char *time, *byDay, *daily, *weekly;
    } cases[] = {
        {"en", 7, 5, DayOfWeek::Wednesday, "07:05", "WE", "Give Stars!", "Clear Stars!"},
        {"en", 23, 59, DayOfWeek::Sunday, "23:59", "SU", "Give Stars!", "Clear Stars!"},
        {"en", 0, 0, DayOfWeek::Monday, "00:00", "MO", "Give Stars!", "Clear Stars!"},
        {"es", 9, 30, DayOfWeek::Friday, "09:30", "FR", "¡Da estrellas!", "¡Borra las estrellas!"},
    };
    Engine::Translation::SetCatalogueDirectory(LARKSPUR_BINARY_DIR "/share/locale");
    for (const auto& c : cases) {
        Engine::Translation::Use(c.language);
        const fs::path file = home.path() / (std::string(c.time).replace(2, 1, "") + ".ics");
        std::ofstream(file, std::ios::binary) << ReminderCalendar::Make(c.hour, c.minute, c.day, monday);
        const Ran run = Check(file, c.time, c.byDay, c.daily, c.weekly);
        EXPECT_EQ(run.status, 0) << c.language << " " << c.time << " " << c.byDay << ":\n"
                                 << run.out << ReadBytes(file);
    }
}

TEST(ReminderCalendarText, EscapesWhatTextValuesCannotHoldAsItIs) {
    EXPECT_EQ(ReminderCalendar::Escape("a, b; c\\d\ne\r"), "a\\, b\\; c\\\\d\\ne");
}

// The desktop's "Add to my calendar": the file in Documents/Larkspur, opened through xdg-open
// (here one that notes what it was handed), the parent told where it went; where the file cannot
// be written (a folder stands in its place), the parent is told it was not handed over and
// nothing is opened.
TEST_F(ReminderFile, TheDesktopWritesItBesideTheChartsAndOpensItWithTheCalendar) {
    const struct {
        bool writable;
        const char* expect;
    } cases[] = {
        {true, "expect InfoCanvas/InfoPanel/Card/Header text \"Add to my calendar\"\n"},
        {false,
         "expect InfoCanvas/InfoPanel/Card/Scroll/Content/Text text \"The reminders could not be handed to a "
         "calendar.\"\n"},
    };
    for (const auto& c : cases) {
        const fs::path root = home.path() / (c.writable ? "writable" : "blocked");
        fs::create_directories(root);
        fs::copy(fs::path(LARKSPUR_SOURCE_DIR) / "tests/e2e/charts.home", root / "app", fs::copy_options::recursive);
        const fs::path user = root / "user", bin = root / "bin", opened = root / "opened";
        const fs::path file = user / "Documents" / "Larkspur" / ReminderCalendar::kFileName;
        fs::create_directories(c.writable ? user : file);
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const fs::path script = root / "calendar.lark";
        std::ofstream(script)
            << "wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\ntap SetUpGuide/Panel/Card/CloseButton\n"
               "wait 0.4\ntype Login/Panel/PinInput \"1234\"\ntype Login/Panel/PinInput \"1234\"\n"
               "tap NavBar/Bar/ToggleButton\nwait 0.4\ntap NavBar/Bar/SettingsButton\nwait 0.5\n"
               "scroll-to SettingsCanvas/Page/RemindersButton\ntap SettingsCanvas/Page/RemindersButton\n"
               "wait 0.5\nexpect SettingsCanvas/ReminderPanel/Card/WhereText text \"This device cannot "
               "send the reminders by itself. Add them to your calendar, which reminds you even while "
               "Larkspur is closed.\"\n"
               "tap SettingsCanvas/ReminderPanel/Card/CalendarButton\nwait 0.5\n"
            << c.expect << "quit\n";
        const Ran run = Shell("HOME=" + Quoted(user.string()) + " XDG_CONFIG_HOME=" +
                              Quoted((user / ".config").string()) + " PATH=" + Quoted(bin.string()) + ":\"$PATH\" " +
                              Quoted(std::string(LARKSPUR_BINARY_DIR) + "/larkspur") + " --headless --home " +
                              Quoted((root / "app").string()) + " --script " + Quoted(script.string()) + " </dev/null");
        ASSERT_EQ(run.status, 0) << (c.writable ? "writable" : "blocked") << "\n" << run.out;
        if (!c.writable) {
            EXPECT_FALSE(fs::exists(opened)) << "nothing is opened when the file was not written";
            continue;
        }
        ASSERT_TRUE(fs::is_regular_file(file));
        // The panel's time: the default 09:00, the new week on Monday.
        const Ran check = Check(file, "09:00", "MO", "Give Stars!", "Clear Stars!");
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(ReadBytes(opened), "file://" + file.string() + "\n");
    }
}

}  // namespace
