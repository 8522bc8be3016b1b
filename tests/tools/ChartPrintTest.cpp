// The chart on paper and the past weeks through the data tool: the PDF is read back with
// poppler's tools (page size, text, and a rendering whose pixels show where the gold is).
#ifdef LARKSPUR_HAVE_PRINT
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/persistence/WeekArchive.h"
#include "print/ChartPdf.h"
#include "support/Locales.h"
#include "support/Spawn.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Engine::LocalDateTime;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
using Larkspur::Print::ChartPdf;
using Larkspur::Tasks::Task;

using Ran = TestSupport::ShellRun;
using TestSupport::Shell;

using TestSupport::Quoted;

// A rendered page as poppler writes it (binary PPM).
struct Page {
    // Size in pixels, which follows from the dpi the page was rendered at; Render reads it from
    // the image's header.
    int width = 0, height = 0;
    // Three bytes a pixel, row after row from the top with no padding, so pixel (x, y) starts at
    // byte (y * width + x) * 3.
    std::string rgb;
    // Takes a point in PDF points from the page's top left corner and the dpi given to Render: at
    // 50 dpi, 144 points is pixel 100. The point has to lie on the page, since nothing here checks
    // the index.
    bool Gold(double xPt, double yPt, double dpi) const {
        const int x = static_cast<int>(xPt * dpi / 72), y = static_cast<int>(yPt * dpi / 72);
        // Plain char may be signed, and a byte of 230 would then read as -26 and fail every
        // threshold; hence the cast. Widening y first keeps the product out of int.
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) +
                        (static_cast<std::size_t>(y) * width + x) * 3;
        // Strong red, middling green, little blue: 255, 200, 60 passes, while white fails on both
        // green and blue.
        return p[0] > 225 && p[1] > 170 && p[1] < 225 && p[2] < 120;
    }
    // Gold pixels within a box of the page, in points.
    int GoldPixels(double left, double top, double right, double bottom, double dpi) const {
        int n = 0;
        // Both loops stop at the page's right and bottom edges, so a box may run over those. Left
        // and top have no such guard and must not be negative.
        for (int y = static_cast<int>(top * dpi / 72); y < static_cast<int>(bottom * dpi / 72) && y < height; ++y)
            for (int x = static_cast<int>(left * dpi / 72); x < static_cast<int>(right * dpi / 72) && x < width; ++x) {
                const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) +
                                (static_cast<std::size_t>(y) * width + x) * 3;
                // The same thresholds as in Gold: change both together, or the two checks disagree
                // about what counts as a star.
                n += (p[0] > 225 && p[1] > 170 && p[1] < 225 && p[2] < 120) ? 1 : 0;
            }
        return n;
    }
};

// Rasterises the PDF beside itself and reads the image back. The image is named "render" whatever
// the PDF is called, so a second call for the same folder replaces the first one's file; the
// returned Page holds its own copy of the pixels.
Page Render(const fs::path& pdf, double dpi) {
    const fs::path prefix = pdf.parent_path() / "render";
    // The resolution is passed as a whole number, so dpi should be one: with 50.5 the page would
    // be drawn at 50 while Gold still converts with 50.5. With -singlefile the output name gets no
    // page number, which is why the plain prefix plus .ppm can be opened below.
    const Ran run = Shell("pdftoppm -r " + std::to_string(static_cast<int>(dpi)) + " -singlefile " + Quoted(pdf) + " " +
                          Quoted(prefix));
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to
    // return a Page.
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    Page page;
    std::string magic;
    int maxValue = 0;
    in >> magic >> page.width >> page.height >> maxValue;
    // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace with >>
    // instead could swallow first pixels whose bytes happen to be 10 or 32.
    in.get();
    EXPECT_EQ(magic, "P6");
    page.rgb.assign(std::istreambuf_iterator<char>(in), {});
    // This is what makes the unchecked indexing in Gold and GoldPixels hold: a short file would
    // leave rgb smaller than width and height promise.
    EXPECT_EQ(page.rgb.size(), static_cast<std::size_t>(page.width) * page.height * 3);
    return page;
}

// The seven flags run from Monday at d[0] to Sunday at d[6], whatever day the printed week starts
// on.
Task Row(const std::string& id, const std::string& name, int icon, const std::string& colour, std::array<bool, 7> d) {
    Task t;
    t.taskId = id;
    t.taskName = name;
    t.taskIconId = icon;
    t.taskColourId = colour;
    t.mondayStar = d[0];
    t.tuesdayStar = d[1];
    t.wednesdayStar = d[2];
    t.thursdayStar = d[3];
    t.fridayStar = d[4];
    t.saturdayStar = d[5];
    t.sundayStar = d[6];
    return t;
}

// Fixture with a temporary home holding chart 1 and its archive of two past weeks. The tests run
// the built larkspur-data program on that home as a separate process, so whatever they change has
// to be saved to disk before the tool is called.
class ChartOnPaper : public ::testing::Test {
protected:
    // Three stars here, two in read and none in the last: the expected totals below are sums of
    // these, so a changed flag changes those texts too.
    const std::array<bool, 7> tidy{true, false, true, false, false, false, true};
    const std::array<bool, 7> read{false, true, false, false, false, true, false};
    const std::array<bool, 7> none{};

    void SetUp() override {
        AppData chart;
        chart.profileId = "1";
        chart.profileName = "Mia";
        chart.profileIconId = 21;
        chart.profileColourId = "FF7A59FF";
        chart.goalAmount = 5;
        chart.goalReward = "Zoo trip";
        chart.lastUpdated = PackedDate::Now();
        // Stored in the order added. The page shows them the other way round, t3 on top and t1 at
        // the bottom, which is why the tests list their rows as none, read, tidy.
        chart.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{
            Row("t1", "Tidy my room", 4, "14F3AEFF", tidy), Row("t2", "Read a book", 9, "14A3FAFF", read),
            Row("t3", "Feed the cat", 11, "FFC0CBFF", none)});
        chart.createdTasksList = std::make_shared<std::vector<Task>>();
        handler.Save(chart, "1");
        // Two past weeks: one at the goal, one short of it.
        WeekHistory history;
        // The first week has tidy and read, 3 + 2 = 5 stars against a goal of 3; the second has
        // only read, 2 stars against a goal of 9.
        for (int i = 0; i < 2; ++i) {
            // Name and reward carry over from the chart. The task list is held by pointer, so a
            // past week gets a new list rather than having the chart's own edited.
            AppData past = chart;
            past.goalAmount = i == 0 ? 3 : 9;
            past.addedTasksList = std::make_shared<std::vector<Task>>(
                std::vector<Task>{Row("t1", "Tidy my room", 4, "14F3AEFF", i == 0 ? tidy : none),
                                  Row("t9", "Water the plants", 12, "6BCB77FF", read)});
            // The weeks end on Monday 14 and Monday 21 December at 08:00 and begin seven days
            // before, so their labels read 7-13 and 14-20 Dec.
            const LocalDateTime ended = LocalDateTime::FromParts(2026, 12, 14 + 7 * i, 8, 0);
            history.weeks.push_back(*WeekArchive::WeekOf(past, ended.AddDays(-7), ended));
        }
        // An ofstream makes no folders, so the chart's folder has to exist by now; the save comes
        // first. The temporary stream closes at the end of the statement, so the file is complete
        // before a tool reads it.
        std::ofstream(WeekArchive(home.data() / "1").FilePath()) << WeekArchive::Serialize(history);
    }

    // The arguments go to the shell as they are: a path among them must be passed through Quoted
    // by the caller.
    Ran Tool(const std::string& args) const {
        return Shell("'" + std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data' --home " + Quoted(home.path()) +
                     " " + args);
    }
    // One A4 page; the text a parent reads on it.
    std::string CheckedText(const fs::path& pdf) {
        const Ran info = Shell("pdfinfo " + Quoted(pdf));
        EXPECT_EQ(info.status, 0) << info.out;
        // The line break is part of the match, so that 1 page is not mistaken for 10 or more.
        EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
        const Ran text = Shell("pdftotext -layout " + Quoted(pdf) + " -");
        EXPECT_EQ(text.status, 0) << text.out;
        return text.out;
    }

    // Must stay declared before handler: members are built in this order, and handler takes its
    // folder from home.
    TestSupport::TempHome home;
    FileDataHandler handler{home.data(), std::string(PersistenceConfig::kSaveFileName),
                            PersistenceConfig::kUseEncryption};
};

TEST_F(ChartOnPaper, HistoryListsEachPastWeekWithItsDatesStarsGoalAndWhetherItWasReached) {
    const Ran run = Tool("history 1");
    EXPECT_EQ(run.status, 0) << run.out;
    // Weeks are numbered from 1, the oldest first. Each has two tasks over seven days, hence 14
    // possible stars.
    EXPECT_EQ(run.out,
              "1\t7-13 Dec 2026\t5 of 14 stars\tgoal 3\treached\n"
              "2\t14-20 Dec 2026\t2 of 14 stars\tgoal 9\tnot reached\n");
    // There is no chart 7 in this home.
    EXPECT_EQ(Tool("history 7").status, 1);
    // Valid JSON with unusable weeks: the command still succeeds, and names the bad entry by its
    // number counted from 1, so the null at index 0 is week 1.
    std::ofstream(WeekArchive(home.data() / "1").FilePath()) << "{\"weeks\": [null, {\"ended\": 5}]}";
    const Ran damaged = Tool("history 1");
    EXPECT_EQ(damaged.status, 0);
    EXPECT_NE(damaged.out.find("Week 1 is not an object"), std::string::npos) << damaged.out;
}

TEST_F(ChartOnPaper, HistoryAsJsonHasEachWeekWithItsTimesInIso8601) {
    // Standard error is dropped here so that no message can mix with the text handed to the JSON
    // parser.
    const Ran run = Shell("'" + std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data' --home " +
                          Quoted(home.path()) + " history 1 --json 2>/dev/null");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto weeks = nlohmann::json::parse(run.out);
    ASSERT_EQ(weeks.size(), 2u) << run.out;
    EXPECT_EQ(weeks[0]["week"], 1);
    EXPECT_EQ(weeks[0]["began"], "2026-12-07T08:00:00");
    // The end is the moment the next week began, so the last day, Sunday the 13th, is the day
    // before it.
    EXPECT_EQ(weeks[0]["ended"], "2026-12-14T08:00:00");
    EXPECT_EQ(weeks[0]["monday"], "2026-12-07");
    EXPECT_EQ(weeks[0]["sunday"], "2026-12-13");
    EXPECT_EQ(weeks[0]["stars"], 5);
    EXPECT_EQ(weeks[0]["slots"], 14);
    EXPECT_EQ(weeks[0]["goal"], 3);
    EXPECT_EQ(weeks[0]["reward"], "Zoo trip");
    EXPECT_EQ(weeks[0]["reached"], true);
    EXPECT_EQ(weeks[1]["monday"], "2026-12-14");
    EXPECT_EQ(weeks[1]["reached"], false);
}

// "-o -" puts the page on standard output and leaves no file behind, none named "-" either.
TEST_F(ChartOnPaper, PrintToADashWritesThePageOnStandardOutput) {
    // A folder of its own, so that the count of its entries below shows whether the tool left
    // anything beside the PDF.
    const fs::path work = home.path() / "work";
    fs::create_directories(work);
    const fs::path pdf = work / "piped.pdf";
    // The tool runs inside the work folder, since a file named "-" would be created relative to
    // the current one. The redirect is the shell's and makes the one file expected there.
    const Ran run = Shell("cd " + Quoted(work) + " && '" + std::string(LARKSPUR_BINARY_DIR) +
                          "/tools/larkspur-data' --home " + Quoted(home.path()) + " print 1 -o - 2>/dev/null > " +
                          Quoted(pdf));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(work / "-"));
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1);
    EXPECT_NE(CheckedText(pdf).find("Tidy my room"), std::string::npos);
}

// The paper is the locale's (LC_PAPER): Letter in the United States, A4 in Spain; the settings'
// choice comes first.
TEST_F(ChartOnPaper, ThePaperIsTheLocalesUnlessTheSettingsChooseIt) {
    const auto& locales = TestSupport::Locales::Get();
    if (!locales.ok()) GTEST_SKIP() << "no en_US.UTF-8 and es_ES.UTF-8 locales, and localedef cannot make them";
    // Prints with the given variables and returns pdfinfo's page size line. LC_ALL would override
    // LC_PAPER and LANG is its fallback, so both are cleared before a case sets its own.
    auto sizeOf = [&](const std::string& environment) {
        const fs::path pdf = home.path() / "paper.pdf";
        const Ran run = Shell("env -u LC_ALL -u LANG " + locales.Environment() + environment + " '" +
                              std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data' --home " + Quoted(home.path()) +
                              " print 1 -o " + Quoted(pdf));
        EXPECT_EQ(run.status, 0) << run.out;
        const Ran info = Shell("pdfinfo " + Quoted(pdf));
        const auto at = info.out.find("Page size:");
        // Without a page size line the whole output is returned, so that the failed comparison
        // shows what pdfinfo said.
        return at == std::string::npos ? info.out : info.out.substr(at, info.out.find('\n', at) - at);
    };
    EXPECT_EQ(sizeOf("LC_PAPER=en_US.UTF-8"), "Page size:       612 x 792 pts (letter)");
    EXPECT_EQ(sizeOf("LC_PAPER=es_ES.UTF-8"), "Page size:       595.276 x 841.89 pts (A4)");
    // With no LC_PAPER set, the paper falls back to LANG.
    EXPECT_EQ(sizeOf("LANG=en_US.UTF-8"), "Page size:       612 x 792 pts (letter)");
    EXPECT_EQ(sizeOf(""), "Page size:       595.276 x 841.89 pts (A4)");  // no locale: A4
    // Written into the home that later calls share, so the cases that depend on the locale alone
    // have to come before it.
    std::ofstream(home.path() / "settings.json") << R"({"paperSize": {"string": "a4"}})";
    EXPECT_EQ(sizeOf("LC_PAPER=en_US.UTF-8"), "Page size:       595.276 x 841.89 pts (A4)");
    // Sizes in whole millimetres: Letter is 215.9 x 279.4, so 216 x 279 has to be recognised after
    // rounding.
    EXPECT_EQ(ChartPdf::PaperOfSize(216, 279), ChartPdf::Paper::Letter);
    EXPECT_EQ(ChartPdf::PaperOfSize(210, 297), ChartPdf::Paper::A4);
}

// The days run in the order of the family's week: from Sunday under LC_TIME=en_US.UTF-8, from
// Monday under es_ES.UTF-8; the stars stay on their days.
TEST_F(ChartOnPaper, TheDaysRunFromTheLocalesFirstDay) {
    const auto& locales = TestSupport::Locales::Get();
    if (!locales.ok()) GTEST_SKIP() << "no en_US.UTF-8 and es_ES.UTF-8 locales, and localedef cannot make them";
    // firstDay counts from Sunday as 0. The header expected under es_ES is still in English:
    // LC_TIME moves the first day, not the language.
    for (const auto& [lcTime, firstDay, header] : {std::tuple{"en_US.UTF-8", 0, "Sun Mon Tue Wed Thu Fri Sat"},
                                                   std::tuple{"es_ES.UTF-8", 1, "Mon Tue Wed Thu Fri Sat Sun"}}) {
        SCOPED_TRACE(lcTime);
        const fs::path pdf = home.path() / "week.pdf";
        const Ran run = Shell("env -u LC_ALL -u LANG -u LANGUAGE " + locales.Environment() + "LC_TIME=" + lcTime +
                              " '" + std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data' --home " +
                              Quoted(home.path()) + " print 1 -o " + Quoted(pdf));
        ASSERT_EQ(run.status, 0) << run.out;
        std::string text = Shell("pdftotext -layout " + Quoted(pdf) + " -").out;
        std::string squeezed;
        // Brings each run of spaces down to one, because -layout pads the columns: "Sun   Mon"
        // becomes "Sun Mon" and can be compared with the header.
        for (char c : text)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
        EXPECT_NE(squeezed.find(header), std::string::npos) << text;
        const double dpi = 50;
        const Page page = Render(pdf, dpi);
        // The rows from the top: none, read, tidy.
        const std::array<bool, 7> rows[] = {none, read, tidy};
        for (int r = 0; r < 3; ++r)
            for (int d = 0; d < 7; ++d) {
                // Here d is a day counted from Monday, not a column; StarCentre works out the
                // column from firstDay. Under en_US the Sunday star of tidy (d = 6) is thus looked
                // for in the leftmost column.
                const auto at = ChartPdf::StarCentre(r, d, 3, ChartPdf::Paper::A4, firstDay);
                EXPECT_EQ(page.Gold(at.x, at.y, dpi), rows[r][static_cast<std::size_t>(d)])
                    << "row " << r << " day " << d;
            }
    }
}

// A long task name takes two lines, then a smaller size, before anything is cut.
TEST_F(ChartOnPaper, ALongTaskNameTakesTwoLinesThenASmallerSizeBeforeItIsCut) {
    AppData chart = *handler.Load("1", false);
    const std::string longName = "Comerme toda la comida del plato sin dejar nada";
    const std::string longer = "Guardar los juguetes en su caja antes de ir a cenar";
    (*chart.addedTasksList)[0].taskName = longName;
    (*chart.addedTasksList)[1].taskName = longer;
    // The tool reads the chart from disk, so the new names count only once saved.
    handler.Save(chart, "1");
    const fs::path pdf = home.path() / "long.pdf";
    ASSERT_EQ(Tool("print 1 -o " + Quoted(pdf)).status, 0);
    const Ran text = Shell("pdftotext " + Quoted(pdf) + " -");
    std::string words;
    // A name set on two lines comes back with a line break inside it; turning breaks into spaces
    // lets the whole name be found.
    for (char c : text.out) words += (c == '\n' ? ' ' : c);
    for (const std::string& name : {longName, longer})
        EXPECT_NE(words.find(name), std::string::npos) << name << " in\n" << text.out;
    // These three bytes are the ellipsis character in UTF-8, the sign of a shortened name.
    EXPECT_EQ(text.out.find("\xE2\x80\xA6"), std::string::npos) << "a name was cut:\n" << text.out;
    // What does not fit even so is cut, on its second line.
    (*chart.addedTasksList)[2].taskName = longer + " y lavarse las manos con jabón antes de sentarse a la mesa";
    handler.Save(chart, "1");
    ASSERT_EQ(Tool("print 1 -o " + Quoted(pdf)).status, 0);
    const Ran cut = Shell("pdftotext " + Quoted(pdf) + " -");
    EXPECT_NE(cut.out.find("\xE2\x80\xA6"), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("Guardar los juguetes"), std::string::npos) << cut.out;
}

// This week, a past week and a blank chart: one A4 page each with the name, the dates and the
// tasks, and gold exactly where stars were given.
TEST_F(ChartOnPaper, APrintedChartIsOneA4PageWithItsTextAndGoldWhereStarsWereGiven) {
    const auto today = LocalDateTime::Now();
    struct Case {
        const char* name;
        std::string args;
        std::string dates;
        // In stored order; only their presence in the text is checked, so this order need not
        // match that of the stars.
        std::vector<std::string> tasks;
        std::vector<std::array<bool, 7>> stars;  // top row first: the task added last is on top, as on the screen
        std::string goalLine;
    };
    // The dates of the past week are fixed by SetUp, while the other two are worked out from
    // today, the blank chart being for the week seven days on. The 5 of 21 is 3 + 2 stars over
    // three tasks of seven days.
    const Case cases[] = {
        {"this week",
         "",
         WeekArchive::Label(WeekArchive::SpanHolding(today), true),
         {"Tidy my room", "Read a book", "Feed the cat"},
         {none, read, tidy},
         "5 of 21 stars given"},
        {"past week 1",
         "--week 1",
         "7-13 Dec 2026",
         {"Tidy my room", "Water the plants"},
         {read, tidy},
         "goal reached"},
        {"blank",
         "--blank",
         "Week of " + WeekArchive::Label(WeekArchive::SpanHolding(today.AddDays(7)), true),
         {"Tidy my room", "Read a book", "Feed the cat"},
         {none, none, none},
         "Goal: 5 stars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case names hold spaces, so this path also shows that the tool and the quoting cope
        // with them.
        const fs::path pdf = home.path() / "out" / (std::string(c.name) + ".pdf");
        fs::create_directories(pdf.parent_path());
        const Ran run = Tool("print 1 " + c.args + " -o " + Quoted(pdf));
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find(pdf.string()), std::string::npos);
        const std::string text = CheckedText(pdf);
        for (const std::string& want : {std::string("Mia"), c.dates, std::string("Zoo trip"), c.goalLine})
            EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
        for (const std::string& task : c.tasks) EXPECT_NE(text.find(task), std::string::npos) << task;

        const double dpi = 50;
        const Page page = Render(pdf, dpi);
        int given = 0;
        for (std::size_t r = 0; r < c.stars.size(); ++r)
            for (int d = 0; d < 7; ++d) {
                // The number of rows is passed because it affects where each row lies: two for the
                // past week, three for the others.
                const auto at = ChartPdf::StarCentre(static_cast<int>(r), d, static_cast<int>(c.stars.size()));
                // Checked both ways: a missing star fails, and so does gold on a day without one.
                EXPECT_EQ(page.Gold(at.x, at.y, dpi), c.stars[r][static_cast<std::size_t>(d)])
                    << "row " << r << " day " << d;
                given += c.stars[r][static_cast<std::size_t>(d)] ? 1 : 0;
            }
        // True for the blank chart. Testing the centres alone would miss gold elsewhere in a cell,
        // so here the whole grid of stars is searched.
        if (given == 0) {
            // The star columns, from the first row's top to the last row's bottom.
            const int rows = static_cast<int>(c.stars.size());
            const auto first = ChartPdf::StarCentre(0, 0, rows), last = ChartPdf::StarCentre(rows - 1, 6, rows);
            // This is the full distance between two rows, halved where it is used below; halfDay
            // is already halved. With rows 40 points apart the box reaches 20 above the first
            // centre and 20 below the last.
            const double halfRow = ChartPdf::StarCentre(1, 0, rows).y - first.y;
            const double halfDay = (ChartPdf::StarCentre(0, 1, rows).x - first.x) / 2;
            EXPECT_EQ(
                page.GoldPixels(first.x - halfDay, first.y - halfRow / 2, last.x + halfDay, last.y + halfRow / 2, dpi),
                0)
                << "no gold in the star columns of a chart with no star";
        }
    }
}

TEST_F(ChartOnPaper, PrintRefusesWhatItCannotDoAndWritesIntoTheDocumentsFolderByDefault) {
    // Status 1 is for something that is not there, such as a third week when two are archived;
    // status 2 is for arguments that make no sense, such as week 0 or a past week that is also
    // blank.
    EXPECT_EQ(Tool("print 1 --week 3").status, 1);
    EXPECT_EQ(Tool("print 1 --week 0").status, 2);
    EXPECT_EQ(Tool("print 1 --week 1 --blank").status, 2);
    EXPECT_EQ(Tool("print 9").status, 1);
    EXPECT_EQ(Tool("print manage").status, 1);
    // With no -o the chart goes under Larkspur/ in the documents folder (here ~/Documents, as
    // a home without a configured documents folder has).
    const fs::path userHome = home.path() / "user";
    fs::create_directories(userHome);
    // Both variables point into the temporary home, so the documents folder of whoever runs the
    // tests is neither looked up nor written to.
    const Ran run = Shell("HOME=" + Quoted(userHome) + " XDG_CONFIG_HOME=" + Quoted(userHome / ".config") + " '" +
                          std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data' --home " + Quoted(home.path()) +
                          " print 1 --week 2");
    ASSERT_EQ(run.status, 0) << run.out;
    // Only the user folder was made above, so the tool has to create Documents/Larkspur itself.
    // The file is named after the child and the week's dates.
    const fs::path expected = userHome / "Documents" / "Larkspur" / "Mia 14-20 Dec 2026.pdf";
    EXPECT_TRUE(fs::is_regular_file(expected)) << run.out;
    // Searching backwards from position 0 can match only at the start, so this asks that the first
    // line printed be exactly the path.
    EXPECT_EQ(run.out.rfind(expected.string() + "\n", 0), 0u) << run.out;
}

}  // namespace
#endif
