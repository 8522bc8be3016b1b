#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "TaskSceneSupport.h"
#include "app/chart/EditCharts.h"
#include "app/persistence/WeekArchive.h"
#include "app/profiles/ProfileMultiSelector.h"
#include "app/scenes/EditChartsSection.h"
#include "app/scenes/UiKit.h"
#include "engine/device/LocalDateTime.h"
#include "engine/ui/Toggle.h"

namespace {

using namespace TaskTest;
using Engine::LocalDateTime;
using Engine::LogLevel;
using Engine::Object;
using Larkspur::EditCharts;
using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, so two files can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file; the temporary stream closes at the end of the statement, so the text is
// on disk before the next line reads it.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Days run from Monday at index 0 to Sunday at 6, and a shorter list leaves the rest false: {true,
// true} stars Monday and Tuesday. The icon and colour are fixed so that the archived row can be
// checked for them.
Task WithDays(const std::string& id, const std::string& name, std::array<bool, 7> days) {
    Task t = Row(id, name);
    t.taskIconId = 7;
    t.taskColourId = "14A3FAFF";
    t.mondayStar = days[0];
    t.tuesdayStar = days[1];
    t.wednesdayStar = days[2];
    t.thursdayStar = days[3];
    t.fridayStar = days[4];
    t.saturdayStar = days[5];
    t.sundayStar = days[6];
    return t;
}

// The new-week panel over the managers every scene brings; the clock reads a Monday morning.
class WeekArchiveTest : public ::testing::Test, public TaskSceneFixture {
protected:
    // Filled by the scene callback in SetUp; Reset reaches the button, the list and the panel
    // through it.
    Larkspur::Scenes::EditChartsParts parts;
    LocalDateTime now = LocalDateTime::FromParts(2026, 12, 21, 8, 30);

    void SetUp() override {
        // The lambda reads the member at each call, so a test moves the app's time just by
        // assigning to `now`.
        LocalDateTime::SetClock([this] { return now; });
        WriteChart("1", "Mia", {}, 0);
        AddScenes(2, [this](Engine::Scene& s) {
            Object& managers = Larkspur::Scenes::BuildManagers(s);
            Object& page = Larkspur::Scenes::UiKit::MakeCanvas(s, "Page");
            Object& newWeek = Larkspur::Scenes::BuildNewWeekButton(page);
            parts = Larkspur::Scenes::BuildEditCharts(page, newWeek, nullptr);
            Larkspur::Scenes::BuildInfoPanel(s, managers);
        });
        runtime->Start(2);
        runtime->RunFor(0.2);
    }
    // The clock function holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { LocalDateTime::ResetClock(); }

    WeekArchive Archive(const std::string& id = "1") { return WeekArchive(home.data() / id); }
    // The new week's panel, chart 1 ticked, the action chosen.
    void Reset(void (EditCharts::*action)()) {
        parts.newWeekButton->GetComponent<Engine::Button>()->Press();
        runtime->Frame();
        runtime->Frame();
        // The row is found by the chart's id in its name, after the two frames that follow the
        // press. The tick must come before StartNewWeek and the action, which work on the chosen
        // charts.
        parts.list->FindChild("EditChart1")->GetComponent<Engine::Toggle>()->SetIsOn(true);
        parts.editCharts->StartNewWeek();
        (parts.editCharts->*action)();
        runtime->RunFor(0.5);
    }
};

// Every reset that clears stars keeps the week first, exactly as the chart held it; a reset of
// goals alone clears no star and keeps nothing, nor does any reset of a week with no star and
// no goal.
TEST_F(WeekArchiveTest, AResetThatClearsStarsKeepsTheWeekExactlyAsTheChartHeldIt) {
    struct Action {
        const char* name;
        void (EditCharts::*reset)();
        // Together with the chart's stars and goal, this decides whether a week is expected in the
        // archive.
        bool clearsStars;
    };
    const Action actions[] = {{"stars", &EditCharts::ResetStars, true},
                              {"tasks", &EditCharts::ResetTasks, true},
                              {"all", &EditCharts::ResetAll, true},
                              {"goals", &EditCharts::ResetGoals, false}};
    struct Chart {
        const char* name;
        bool stars;
        // Zero means no goal. The starred charts carry five stars, so a goal of 4 is reached and 9
        // is missed.
        int goal;
        const char* reward;
    };
    const Chart charts[] = {{"stars and a goal reached", true, 4, "Zoo"},
                            {"stars and a goal missed", true, 9, "Cake"},
                            {"stars, no goal", true, 0, ""},
                            {"a goal, no star", false, 3, "Park"},
                            {"neither", false, 0, ""}};
    for (const Action& a : actions) {
        for (const Chart& c : charts) {
            SCOPED_TRACE(std::string(a.name) + " x " + c.name);
            // All twenty pairs run in one scene, so the last pair's files must go. The backup goes
            // too, or a missing archive could be rolled back from it. Removing a file that does
            // not exist is no error.
            fs::remove(Archive().FilePath());
            fs::remove(Archive().BackupPath());
            // A Wednesday, five days before the clock's Monday, so a start read from the mark
            // differs from the fallback of seven days before the end.
            const LocalDateTime since = LocalDateTime::FromParts(2026, 12, 16, 18, 5);
            Archive().MarkStart(since);
            // Three stars here and two in the next row make the five expected below.
            const std::array<bool, 7> tidy{true, false, true, false, true, false, false};
            const std::array<bool, 7> read{false, true, false, false, false, false, true};
            const std::array<bool, 7> none{};
            WriteChart(
                "1", "Mia",
                {WithDays("t1", "Tidy up", c.stars ? tidy : none), WithDays("t2", "Read", c.stars ? read : none)},
                c.goal, c.reward);
            Reset(a.reset);

            const WeekHistory history = Archive().Load();
            // A goal without a star is still worth keeping, so only the "neither" chart leaves
            // nothing behind when stars are cleared: twelve of the twenty pairs keep a week.
            const bool kept = a.clearsStars && (c.stars || c.goal > 0);
            ASSERT_EQ(history.weeks.size(), kept ? 1u : 0u);
            if (!kept) continue;
            const ArchivedWeek& w = history.weeks[0];
            EXPECT_EQ(w.began, since);
            EXPECT_EQ(w.ended, now);
            EXPECT_EQ(w.goalAmount, c.goal) << "the goal as it was before the reset";
            EXPECT_EQ(w.goalReward, c.reward);
            EXPECT_EQ(w.starsGiven, c.stars ? 5 : 0);
            // Two tasks times seven days, whether or not a star was given.
            EXPECT_EQ(w.Slots(), 14);
            // Five stars reach 4 but not 9; a goal of 0 never counts as reached, even with five
            // stars.
            EXPECT_EQ(w.goalReached, c.stars && c.goal == 4);
            ASSERT_EQ(w.rows.size(), 2u);
            EXPECT_EQ(w.rows[0].taskId, "t1");
            EXPECT_EQ(w.rows[0].taskName, "Tidy up");
            EXPECT_EQ(w.rows[0].taskIconId, 7);
            EXPECT_EQ(w.rows[0].taskColourId, "14A3FAFF");
            EXPECT_EQ(w.rows[0].days, c.stars ? tidy : none);
            EXPECT_EQ(w.rows[1].days, c.stars ? read : none);
            // The file names what it holds for any reader.
            const std::string text = ReadText(Archive().FilePath());
            EXPECT_NE(text.find("\"began\":\"2026-12-16T18:05:00\""), std::string::npos) << text;
            EXPECT_NE(text.find(fmt::format("\"starsGiven\":{0}", w.starsGiven)), std::string::npos) << text;
            EXPECT_EQ(ReadText(Archive().BackupPath()), text);
            // data.json keeps its form: the reset did what it always did.
            for (const Task& t : SavedRows("1")) EXPECT_FALSE(t.mondayStar || t.tuesdayStar || t.sundayStar);
        }
    }
}

// The next week begins where the last one ended; weeks are appended in order.
TEST_F(WeekArchiveTest, WeeksFollowOneAnotherAndDeletingTheChartDeletesItsArchive) {
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true})}, 0);
    Reset(&EditCharts::ResetStars);
    const LocalDateTime first = now;
    // The first reset also set the start of the next week, so the second week must run from 21 to
    // 28 December with no MarkStart in between.
    now = now.AddDays(7);
    // The first reset cleared the stars, so the chart is written anew, now with two.
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, true})}, 0);
    Reset(&EditCharts::ResetStars);
    const WeekHistory history = Archive().Load();
    ASSERT_EQ(history.weeks.size(), 2u);
    EXPECT_EQ(history.weeks[0].began, first.AddDays(-7)) << "no start known: seven days before its end";
    EXPECT_EQ(history.weeks[1].began, first);
    EXPECT_EQ(history.weeks[1].ended, now);
    EXPECT_EQ(history.weeks[1].starsGiven, 2);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "past weeks")) << log.Text();

    // Deleting goes through the same panel steps as a reset, with chart 1 ticked.
    Reset(&EditCharts::DeleteCharts);
    EXPECT_FALSE(fs::exists(Archive().FilePath()));
    EXPECT_FALSE(fs::exists(Archive().BackupPath()));
}

// A full archive with weeks dated years ahead (a device's clock far ahead, or a server's file
// synced in): a new week pushes those out first, not the family's oldest real week.
TEST_F(WeekArchiveTest, AtTheCapWeeksDatedAheadGoBeforeTheOldest) {
    const std::size_t ahead = 5;
    ASSERT_TRUE(Archive().Update([&](WeekHistory& h) {
        for (std::size_t i = 0; i < WeekArchive::kMaxWeeks - ahead; ++i) {
            ArchivedWeek w;
            w.ended = now.AddDays(-7 * static_cast<int>(WeekArchive::kMaxWeeks - ahead - i));
            w.began = w.ended.AddDays(-7);
            h.weeks.push_back(w);
        }
        for (std::size_t i = 0; i < ahead; ++i) {
            ArchivedWeek w;
            w.ended = LocalDateTime::FromParts(2031, 3, 3 + static_cast<int>(i), 8, 0);
            w.began = w.ended.AddDays(-7);
            h.weeks.push_back(w);
        }
    }));
    const LocalDateTime oldest = Archive().Load().weeks.front().ended;
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true})}, 0);
    Reset(&EditCharts::ResetStars);
    const WeekHistory h = Archive().Load();
    ASSERT_EQ(h.weeks.size(), WeekArchive::kMaxWeeks);
    EXPECT_EQ(h.weeks.front().ended, oldest);
    EXPECT_EQ(h.weeks.back().ended, now);
    EXPECT_EQ(h.weeks.back().starsGiven, 1);
    // The latest of the weeks ahead went; the others stay.
    EXPECT_EQ(h.weeks[h.weeks.size() - 2].ended, LocalDateTime::FromParts(2031, 3, 6, 8, 0));
}

// A damaged archive never stops a reset: it is rolled back from its backup, or when that does
// not read either, the history starts anew and the damaged file is kept aside.
TEST_F(WeekArchiveTest, ADamagedArchiveIsRolledBackOrStartedAnewAndTheResetGoesOn) {
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true})}, 0);
    Reset(&EditCharts::ResetStars);
    ASSERT_EQ(Archive().Load().weeks.size(), 1u);

    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        bool backupDamaged;
        // The good week plus the new one makes 2; when neither file reads, only the new week is
        // left.
        std::size_t weeksAfter;
        const char* warning;
    };
    const Case cases[] = {
        {"cut short", "{\"weeks\": [{\"ended\": \"2026-", false, 2, "Had to roll back the past weeks"},
        {"not an object", "[1, 2, 3]", false, 2, "Had to roll back the past weeks"},
        {"gone", nullptr, false, 2, "Had to roll back the past weeks"},
        {"backup damaged too", "\x01\x02garbage", true, 1, "they start anew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One good week in the file and its backup.
        WeekHistory good;
        // A copy, so the saved chart keeps its own goal. The reset before left no stars, and a
        // week with neither star nor goal is not kept, so the goal of 1 is what makes WeekOf
        // return a week.
        AppData withGoal = *Files().Load("1", false);
        withGoal.goalAmount = 1;
        const auto week = WeekArchive::WeekOf(withGoal, now.AddDays(-14), now.AddDays(-7));
        ASSERT_TRUE(week);
        good.weeks.push_back(*week);
        // Both files start out good in every case, whatever the case before left there; the lines
        // below then damage one or both.
        WriteText(Archive().FilePath(), WeekArchive::Serialize(good));
        WriteText(Archive().BackupPath(), WeekArchive::Serialize(good));
        if (c.file) WriteText(Archive().FilePath(), c.file);
        else fs::remove(Archive().FilePath());
        // This is well-formed JSON, but its weeks are a number and not a list, so the backup gives
        // no history either.
        if (c.backupDamaged) WriteText(Archive().BackupPath(), "{\"weeks\": 7}");

        WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, true, true})}, 0);
        // Three cases expect the same warning, so without this an earlier case's line would
        // satisfy a later one.
        log.Clear();
        Reset(&EditCharts::ResetStars);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << log.Text();
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Stars Reset"));
        EXPECT_FALSE(SavedRows("1")[0].mondayStar) << "the reset went on";
        const WeekHistory after = Archive().Load();
        ASSERT_EQ(after.weeks.size(), c.weeksAfter);
        // New weeks go at the end, and three stars tell this one from the good week, which has
        // none.
        EXPECT_EQ(after.weeks.back().starsGiven, 3);
        if (c.backupDamaged) {
            EXPECT_EQ(ReadText(fs::path(Archive().FilePath().string() + ".damaged")), c.file);
        }
    }
}

// A week that cannot be kept is not cleared: with the archive's file unwritable (its backup's
// place taken by a folder), the reset keeps the chart's stars, rows and goal as they were and
// tells the parent; once the archive can be written again the next new week keeps the week
// once and clears it.
TEST_F(WeekArchiveTest, AWeekThatCannotBeKeptIsNotClearedAndTheParentIsTold) {
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, false, true})}, 4, "Zoo");
    const std::string before = ReadText(home.data() / "1" / "data.json");
    fs::create_directories(Archive().BackupPath() / "in-the-way");
    Reset(&EditCharts::ResetAll);
    EXPECT_EQ(ReadText(home.data() / "1" / "data.json"), before) << "the chart was changed";
    EXPECT_TRUE(SavedRows("1")[0].mondayStar);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not write the past weeks")) << log.Text();
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Displaying warning: The finished week of Mia could not be kept, so nothing of it "
                             "was cleared."))
        << log.Text();

    fs::remove_all(Archive().BackupPath());
    Reset(&EditCharts::ResetStars);
    EXPECT_FALSE(SavedRows("1")[0].mondayStar);
    const WeekHistory history = Archive().Load();
    ASSERT_EQ(history.weeks.size(), 1u) << "the week was kept twice";
    EXPECT_EQ(history.weeks[0].starsGiven, 2);
    EXPECT_EQ(history.weeks[0].goalAmount, 4);
}

// The same on a nearly full disk (a small disk mounted for the chart's folder, as root): room
// for the chart's own file, none for its past weeks. The new week clears nothing and says so;
// once there is room again, it keeps the week and clears it.
TEST_F(WeekArchiveTest, ANewWeekOnANearlyFullDiskClearsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, true, true})}, 0);
    // Past weeks enough to make the archive far larger than the room left.
    {
        WeekHistory many;
        const AppData chart = *Files().Load("1", false);
        for (int w = 0; w < 120; ++w) {
            const auto ended = now.AddDays(-7 * (120 - w));
            many.weeks.push_back(*WeekArchive::WeekOf(chart, ended.AddDays(-7), ended));
            many.weeks.back().chartLastUpdated = 0;  // kept from earlier saves of the chart
        }
        WriteText(Archive().FilePath(), WeekArchive::Serialize(many));
        WriteText(Archive().BackupPath(), WeekArchive::Serialize(many));
    }
    const fs::path dir = home.data() / "1";
    const fs::path aside = home.path() / "aside";
    fs::copy(dir, aside, fs::copy_options::recursive);
    ASSERT_EQ(::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700"), 0);
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir};
    fs::copy(aside, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::size_t archiveSize = fs::file_size(Archive().FilePath());
    // Fill the disk up to 16 KiB: the chart's file (under 1 KiB) fits, the archive does not.
    {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    fs::resize_file(dir / "filler", fs::file_size(dir / "filler") > 16384 ? fs::file_size(dir / "filler") - 16384 : 0);
    ASSERT_GT(archiveSize, 16384u);

    Reset(&EditCharts::ResetStars);
    EXPECT_TRUE(SavedRows("1")[0].mondayStar) << "the stars were cleared and their week not kept";
    EXPECT_EQ(Archive().Load().weeks.size(), 120u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Displaying warning: The finished week of Mia could not be kept"))
        << log.Text();

    fs::remove(dir / "filler");
    Reset(&EditCharts::ResetStars);
    EXPECT_FALSE(SavedRows("1")[0].mondayStar);
    EXPECT_EQ(Archive().Load().weeks.size(), 121u);
}

// The app stopped between keeping a week and clearing its chart (the chart's file as it was
// before the new week): the next new week keeps the week once, not twice. A chart saved since
// keeps its new week, even with the very same stars.
TEST_F(WeekArchiveTest, AWeekKeptBeforeTheAppStoppedIsNotKeptAgain) {
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, true})}, 0);
    const fs::path file = home.data() / "1" / "data.json";
    const std::string chart = ReadText(file), backup = ReadText(file.string() + ".bak");
    Reset(&EditCharts::ResetStars);
    ASSERT_EQ(Archive().Load().weeks.size(), 1u);
    // The clearing save never happened.
    WriteText(file, chart);
    WriteText(file.string() + ".bak", backup);
    runtime->LoadScene(2);
    runtime->RunFor(0.2);
    ASSERT_TRUE(SavedRows("1")[0].mondayStar);
    now = now.AddDays(1);
    Reset(&EditCharts::ResetStars);
    EXPECT_FALSE(SavedRows("1")[0].mondayStar);
    EXPECT_EQ(Archive().Load().weeks.size(), 1u) << "the week was kept twice";

    now = now.AddDays(7);
    WriteChart("1", "Mia", {WithDays("t1", "Tidy", {true, true})}, 0);
    Reset(&EditCharts::ResetStars);
    EXPECT_EQ(Archive().Load().weeks.size(), 2u);
}

// Weeks from oldest to newest, with the reached flag set directly; they have no rows or stars to
// derive it from.
std::vector<ArchivedWeek> Weeks(std::initializer_list<bool> reached) {
    std::vector<ArchivedWeek> out;
    for (bool r : reached) {
        ArchivedWeek w;
        w.goalAmount = 3;
        w.goalReached = r;
        out.push_back(w);
    }
    return out;
}

TEST(WeekStreak, CountsTheWeeksInARowAtTheGoalBackFromTheNewest) {
    EXPECT_EQ(WeekArchive::Streak(Weeks({})), 0);
    EXPECT_EQ(WeekArchive::Streak(Weeks({true, true, true})), 3);
    EXPECT_EQ(WeekArchive::Streak(Weeks({true, true, false})), 0);
    // Counting back from the newest, two weeks reach the goal before the miss at index 1 ends the
    // run; the week before that miss no longer counts.
    EXPECT_EQ(WeekArchive::Streak(Weeks({true, false, true, true})), 2);
    EXPECT_EQ(WeekArchive::Streak(Weeks({false, true, true, true, false, true})), 1);
}

TEST(WeekDates, AWeekIsNamedByTheCalendarWeekItStandsFor) {
    struct Case {
        LocalDateTime began, ended;
        const char* label;
        // A year shared by both ends is written once, after the second date; a span across New
        // Year gives each end its own.
        const char* withYear;
    };
    const Case cases[] = {
        // Monday morning to Monday morning: the week just done.
        {LocalDateTime::FromParts(2026, 12, 14, 8), LocalDateTime::FromParts(2026, 12, 21, 8), "14-20 Dec",
         "14-20 Dec 2026"},
        // Reset on Sunday evening: the week that is ending.
        {LocalDateTime::FromParts(2026, 12, 13, 19), LocalDateTime::FromParts(2026, 12, 20, 19), "14-20 Dec",
         "14-20 Dec 2026"},
        // A first week begun on a Wednesday, reset the next Monday.
        {LocalDateTime::FromParts(2026, 12, 16, 18), LocalDateTime::FromParts(2026, 12, 21, 7), "14-20 Dec",
         "14-20 Dec 2026"},
        // Across a month and a year.
        {LocalDateTime::FromParts(2026, 9, 28, 8), LocalDateTime::FromParts(2026, 10, 5, 8), "28 Sep - 4 Oct",
         "28 Sep - 4 Oct 2026"},
        {LocalDateTime::FromParts(2025, 12, 29, 8), LocalDateTime::FromParts(2026, 1, 5, 8), "29 Dec - 4 Jan",
         "29 Dec 2025 - 4 Jan 2026"},
        // A long gap between resets: the last seven days count.
        {LocalDateTime::FromParts(2026, 1, 1, 8), LocalDateTime::FromParts(2026, 12, 21, 8), "14-20 Dec",
         "14-20 Dec 2026"},
    };
    for (const Case& c : cases) {
        ArchivedWeek w;
        w.began = c.began;
        w.ended = c.ended;
        SCOPED_TRACE(c.ended.ToString());
        EXPECT_EQ(WeekArchive::Label(WeekArchive::SpanOf(w)), c.label);
        // The flag is off by default, and then even the span across New Year is labelled without a
        // year.
        EXPECT_EQ(WeekArchive::Label(WeekArchive::SpanOf(w), true), c.withYear);
    }
}

// A hand-edited file is read as far as it is sound: what does not read is passed over, what
// runs past the caps is cut, and nothing throws but a text that holds no list of weeks at all.
TEST(WeekArchiveFile, AHandEditedFileIsReadAsFarAsItIsSoundAndCapped) {
    const std::string row =
        R"({"taskId":"a","taskName":"Tidy","taskIconId":3,"taskColourId":"FF0000FF","days":[true,false,true,false,false,false,false]})";
    struct Case {
        const char* name;
        std::string text;
        std::size_t weeks;
        std::size_t rowsOfLast;
        int starsOfLast;
    };
    std::string many = R"({"weeks":[)";
    for (int i = 0; i < 400; ++i) many += (i ? "," : "") + row;
    many = R"({"weeks":[{"ended":"2026-12-21T08:00:00","rows":[)" + many.substr(10) + "]}]}";
    std::string million = R"({"weeks":[)";
    for (int i = 0; i < 1000000; ++i)
        million += i ? ",{\"ended\":\"2026-12-21T08:00:00\"}" : "{\"ended\":\"2026-12-21T08:00:00\"}";
    million += "]}";
    const Case cases[] = {
        {"nulls and wrong types",
         R"({"since":7,"weeks":[null,3,"x",{"ended":null},{"ended":"2026-12-21T08:00:00","began":5,"goalAmount":"ten","goalReward":[1],"rows":[null,{"taskId":4,"days":"yes"},)" +
             row + "]}]}",
         1, 2, 2},
        {"counts that disagree with the rows",
         R"({"weeks":[{"ended":"2026-12-21T08:00:00","goalAmount":2,"starsGiven":900,"goalReached":false,"rows":[)" +
             row + "]}]}",
         1, 1, 2},
        {"dates out of range",
         R"({"weeks":[{"ended":"0000-01-01T00:00:00"},{"ended":"2026-13-40T99:00:00"},{"ended":"99999-01-01T00:00:00"},{"ended":"2026-12-21T08:00:00","began":"2027-01-01T00:00:00"},{"ended":"2026-12-21"}]})",
         1, 0, 0},
        {"negative and huge numbers",
         R"({"weeks":[{"ended":"2026-12-21T08:00:00","goalAmount":-5,"rows":[{"taskIconId":1e300},{"taskIconId":-1},{"taskIconId":18446744073709551615}]}]})",
         1, 3, 0},
        {"a week of 400 rows", many, 1, WeekArchive::kMaxRows, 2 * static_cast<int>(WeekArchive::kMaxRows)},
        {"a million weeks", million, WeekArchive::kMaxWeeks, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        const WeekHistory h = WeekArchive::Parse(c.text, &problems).value();
        ASSERT_EQ(h.weeks.size(), c.weeks);
        EXPECT_EQ(h.weeks.back().rows.size(), c.rowsOfLast);
        EXPECT_EQ(h.weeks.back().starsGiven, c.starsOfLast);
        EXPECT_LE(h.weeks.back().began, h.weeks.back().ended);
        EXPECT_GE(h.weeks.back().goalAmount, 0);
        // What was read writes and reads back to itself.
        const WeekHistory again = WeekArchive::Parse(WeekArchive::Serialize(h)).value();
        EXPECT_EQ(WeekArchive::Serialize(again), WeekArchive::Serialize(h));
    }
    const WeekHistory h = WeekArchive::Parse(R"({"weeks":[{"ended":"2026-12-21T08:00:00","goalAmount":2,"rows":[)" +
                                             row + "]}]}")
                              .value();
    EXPECT_TRUE(h.weeks[0].goalReached) << "reached follows from the stars and the goal";
    for (const char* bad : {"", "null", "[]", "{}", "{\"weeks\":{}}", "{\"weeks\":[", "\xFF\xFE"}) {
        SCOPED_TRACE(bad);
        const auto read = WeekArchive::Parse(bad);
        EXPECT_FALSE(read);
        EXPECT_NE(read.reason(), "");
    }
}

}  // namespace
