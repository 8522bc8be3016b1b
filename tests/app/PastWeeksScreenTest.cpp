/*
 * Starts the chart scene over records written to a temporary home, taps through the past weeks
 * list, a single week's grid and the print choices, and checks the texts, row objects, saved chart
 * and printed pages that result. Where a test has archived weeks, they go to disk before Start()
 * and OpenChart(), and the widgets in weeks are used after that, once the scene has built them.
 * Frames are run between taps and checks so the screen can catch up. The print writer, the clock,
 * the list of opened addresses and HOME outlive a single test object, so they are put back along
 * the way or in TearDown.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChartSceneFixture.h"
#include "app/chart/ChartPrintPanel.h"
#include "app/chart/PastWeekView.h"
#include "app/chart/PastWeeksList.h"
#include "app/persistence/WeekArchive.h"
#include "app/print/ChartPrint.h"
#include "app/scenes/PastWeeksSection.h"
#include "engine/device/Browser.h"
#include "engine/device/LocalDateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

namespace {

using namespace ChartTest;
using Engine::LocalDateTime;
using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
using Larkspur::Print::ChartPrint;
using Larkspur::Print::PrintableChart;
namespace fs = std::filesystem;

// The days run from Monday to Sunday, and a shorter list leaves the rest unlit: {true, false,
// true} stars Monday and Wednesday.
Task Starred(const std::string& id, const std::string& name, std::array<bool, 7> days) {
    Task t = MakeTask(id, name);
    t.mondayStar = days[0];
    t.tuesdayStar = days[1];
    t.wednesdayStar = days[2];
    t.thursdayStar = days[3];
    t.fridayStar = days[4];
    t.saturdayStar = days[5];
    t.sundayStar = days[6];
    return t;
}

// The chart view with its past weeks and print choices, over a chart "1" of two rows.
class PastWeeksScreen : public ChartScene {
protected:
    Larkspur::Scenes::PastWeeksParts weeks;
    std::string savedHome;

    void SetUp() override {
        ChartScene::SetUp();
        // The hook has to be in place before a test calls Start(). Until it has run, the pointers
        // in weeks lead nowhere.
        alsoBuild = [this](Engine::Object& canvas) {
            weeks = Larkspur::Scenes::BuildPastWeeks(canvas, *view.chartSceneManager);
        };
        WriteManage();
        // Three stars in all, Monday and Wednesday for Tidy and Tuesday for Read, against a goal
        // of 4. The print test counts on both numbers, and on this goal differing from the
        // archived weeks' goal of 3.
        WriteChart("1", "Mia", {Starred("a", "Tidy", {true, false, true}), Starred("b", "Read", {false, true})}, 4,
                   "Zoo");
        // Printed charts go to this test's documents folder, never the user's.
        if (const char* h = std::getenv("HOME")) savedHome = h;
        setenv("HOME", home.path().c_str(), 1);
        Engine::Browser::ClearOpened();
    }
    void TearDown() override {
        // A test's writer may hold references to that test's locals, so it must not outlast the
        // test.
        ChartPrint::writer = nullptr;
        Engine::Browser::ClearOpened();
        setenv("HOME", savedHome.c_str(), 1);
        ChartScene::TearDown();
    }
    // `count` weeks, one a week up to 14-20 Dec 2026; reached as `reached` says for the newest ones.
    void WriteWeeks(int count, std::vector<bool> newestReached = {}) {
        WeekHistory history;
        // Weeks are stored oldest first. With a count of 3, i = 0 ends on 7 Dec and i = 2 on 21
        // Dec.
        for (int i = 0; i < count; ++i) {
            ArchivedWeek w;
            // The end is the Monday after the week, so an end on 21 Dec gives the label "14-20
            // Dec".
            w.ended = LocalDateTime::FromParts(2026, 12, 21, 8).AddDays(-7 * (count - 1 - i));
            w.began = w.ended.AddDays(-7);
            w.goalAmount = 3;
            // Counts back from the newest week, which is 0, to match the order of newestReached.
            // Weeks beyond the end of that list count as not reached.
            const std::size_t back = static_cast<std::size_t>(count - 1 - i);
            const bool reached = back < newestReached.size() && newestReached[back];
            w.rows.push_back({"a", "Tidy", 1, "14A3FAFF", {true, reached, reached, false, false, false, false}});
            // The number in the name tells the weeks apart: "Read 1" is the oldest, whatever order
            // a screen shows them in.
            w.rows.push_back({"b",
                              "Read " + std::to_string(i + 1),
                              1,
                              "FF0000FF",
                              {false, false, false, false, false, false, true}});
            // Must agree with the rows above: Tidy has Monday, plus two more days when the goal is
            // reached, and Read has Sunday. That makes 4 or 2 stars, either side of the goal of 3.
            w.starsGiven = reached ? 4 : 2;
            w.goalReached = reached;
            history.weeks.push_back(w);
        }
        std::ofstream(WeekArchive(home.data() / "1").FilePath()) << WeekArchive::Serialize(history);
    }
    std::string TextOf(Engine::Object& o, const char* child) {
        return o.FindChild(child)->GetComponent<Engine::Text>()->text;
    }
    // Slots count from 1 and name a row object, not a week. Slot 1 shows the newest week until the
    // list is scrolled.
    Engine::Object& Row(int slot) {
        return Find("ChartView/PastWeeksPanel/WeekListView/WeekList/Week" + std::to_string(slot));
    }
};

// A child with years of weeks: the list shows the newest first with the streak, and only the
// rows in view exist, filled in again as it scrolls to the oldest.
TEST_F(PastWeeksScreen, TheListShowsTheNewestWeekFirstAndBuildsOnlyTheRowsInView) {
    // The fourth newest week missed its goal, so the streak stops at 3 and the fifth, though
    // reached, does not add to it.
    WriteWeeks(500, {true, true, true, false, true});
    Start();
    OpenChart("1");
    Tap(*weeks.pastWeeksButton);
    rt->Frame();
    ASSERT_TRUE(weeks.listPanel->activeInHierarchy());
    EXPECT_EQ(TextOf(*weeks.listPanel, "Streak"), "3 weeks in a row at the goal");
    EXPECT_FALSE(weeks.listPanel->FindChild("EmptyNote")->activeSelf());
    const float viewHeight = Engine::RectLayout::WorldRect(*weeks.list->viewport).height;
    // Two spare rows are allowed for those cut off at the top and bottom edges. A viewport 5.5
    // rows high may have 5 to 7 row objects.
    EXPECT_LE(weeks.list->RowObjects(), static_cast<int>(viewHeight / weeks.list->rowPitch) + 2);
    EXPECT_GE(weeks.list->RowObjects(), static_cast<int>(viewHeight / weeks.list->rowPitch));
    EXPECT_EQ(TextOf(Row(1), "Dates"), "14-20 Dec");
    EXPECT_EQ(TextOf(Row(1), "Year"), "2026");
    // The 14 is two tasks times seven days.
    EXPECT_EQ(TextOf(Row(1), "Stars"), "4 of 14 \xE2\x98\x85");
    EXPECT_EQ(TextOf(Row(1), "Goal"), "Goal 3  \xE2\x9C\x93");
    EXPECT_EQ(TextOf(Row(4), "Dates"), "23-29 Nov");
    EXPECT_EQ(TextOf(Row(4), "Goal"), "Goal 3");

    // To the end of the list: the same row objects now show the oldest weeks, each where its week is.
    Engine::Object& content = *weeks.list->content;
    // The furthest scroll is the height of all 500 rows less the part that stays in view, which
    // brings the last row to the bottom edge.
    content.rect.anchoredPosition.y = 500 * weeks.list->rowPitch - viewHeight;
    rt->RunFrames(2);
    std::vector<int> shown;
    for (int slot = 0; slot < weeks.list->RowObjects(); ++slot) {
        // WeekShownBy counts slots from 0, while the row objects are named from 1. The week it
        // returns is an index with 0 as the newest, so 499 is the oldest.
        const int week = weeks.list->WeekShownBy(slot);
        shown.push_back(week);
        Engine::Object& row = Row(slot + 1);
        EXPECT_FLOAT_EQ(row.rect.anchoredPosition.y, -week * weeks.list->rowPitch);
        EXPECT_EQ(TextOf(row, "Dates"),
                  WeekArchive::Label(WeekArchive::SpanOf(weeks.list->weeks[static_cast<std::size_t>(week)])));
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), 499), shown.end()) << "the oldest week is in view";
    EXPECT_EQ(weeks.list->weeks.back().rows[1].taskName, "Read 1");
    EXPECT_EQ(content.childCount(), weeks.list->RowObjects()) << "no row was built for the scroll";
}

// A week's grid as it was: the rows in the live chart's order with their stars lit where given,
// and nothing in it reacts to a tap.
TEST_F(PastWeeksScreen, TappingAWeekShowsItsGridAsItWasAndReadOnly) {
    // The second newest week is the one that reached its goal. It ended on 14 Dec and is the
    // second written, hence "7-13 Dec", 4 stars and "Read 2" below.
    WriteWeeks(3, {false, true});
    Start();
    OpenChart("1");
    Tap(*weeks.pastWeeksButton);
    rt->Frame();
    Tap(Row(2));
    rt->Frame();
    ASSERT_TRUE(weeks.weekPanel->activeInHierarchy());
    EXPECT_EQ(TextOf(*weeks.weekPanel, "TopBar/Title"), "7-13 Dec 2026");
    EXPECT_EQ(TextOf(*weeks.weekPanel, "Summary"), "4 of 14 \xE2\x98\x85\nGoal 3  \xE2\x9C\x93");
    Engine::Object& grid = *weeks.week->gridContent;
    std::vector<std::string> names;
    std::vector<std::vector<bool>> lit;
    for (Engine::Object* row : grid.children()) {
        // Rows already destroyed can still be listed among the children, and the grid may hold
        // children that are not rows. Both are passed over.
        if (row->isDestroyed() || row->name.rfind("Row", 0) != 0) continue;
        names.push_back(TextOf(*row, "TaskTile/Tile/Name"));
        std::vector<bool> days;
        for (int d = 1; d <= 7; ++d) {
            Engine::Object& cell = *row->FindChild("Star" + std::to_string(d));
            days.push_back(cell.GetComponent<Engine::Image>()->color.a == 1.0f);
            // A star may still lie under the pointer, as long as it carries no button that would
            // answer.
            EXPECT_FALSE(events->Reaches(cell) && cell.GetComponent<Engine::Button>()) << "a past star takes no tap";
        }
        lit.push_back(days);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Read 2", "Tidy"})) << "the task added last on top, as on the chart";
    EXPECT_EQ(lit, (std::vector<std::vector<bool>>{{false, false, false, false, false, false, true},
                                                   {true, true, true, false, false, false, false}}));
    // A tap on a past star changes nothing on disk.
    const std::string before = Files().Load("1", false) ? Read("1").profileName : "";
    // Earlier saves are dropped from the log, so a "Saved app" found below could only come from
    // this tap.
    log.Clear();
    events->Tap(events->ScreenCenter(*grid.FindChild("Row1/Star1")));
    rt->RunFor(0.5);
    EXPECT_FALSE(log.Contains("Saved app")) << log.Text();
    // Row1 is Read, which the live chart stores at index 1 with Monday unlit. A lit Monday here
    // would mean the tap had gone through to the live chart.
    EXPECT_FALSE(Read("1").addedTasksList->at(1).mondayStar);

    // Another week replaces the rows rather than adding to them.
    Tap(*weeks.weekPanel->FindChild("TopBar/BackButton"));
    Tap(Row(1));
    rt->Frame();
    int rows = 0;
    for (Engine::Object* row : grid.children()) rows += !row->isDestroyed() && row->name.rfind("Row", 0) == 0;
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(TextOf(*weeks.weekPanel, "TopBar/Title"), "14-20 Dec 2026");
}

// No archive is written here, so the list starts with no weeks at all.
TEST_F(PastWeeksScreen, AChartWithNoPastWeekSaysHowWeeksAreKept) {
    Start();
    OpenChart("1");
    Tap(*weeks.pastWeeksButton);
    rt->Frame();
    EXPECT_TRUE(weeks.listPanel->FindChild("EmptyNote")->activeInHierarchy());
    EXPECT_EQ(TextOf(*weeks.listPanel, "Streak"), "No streak yet: reach the goal to start one");
    EXPECT_EQ(weeks.list->RowObjects(), 0);
}

// The print choices: the page is made from the open chart (this week, blank for the next one,
// or a past week), written into the documents folder, opened as a file address, and the parent
// is told where it is. Without a PDF writer the parent is told it cannot print.
TEST_F(PastWeeksScreen, PrintChoicesWriteTheChosenWeekIntoTheDocumentsFolderAndOpenIt) {
    WriteWeeks(2, {true});
    std::vector<PrintableChart> printed;
    // Stands in for the PDF writer: it keeps each chart for the checks below and leaves a small
    // file, so that the file exists when printing reports success.
    ChartPrint::writer = [&](const PrintableChart& chart, const fs::path& file) {
        printed.push_back(chart);
        std::ofstream(file) << "%PDF";
        return Engine::Result<void>::Done();
    };
    // 23 Dec 2026 is a Wednesday, so this week is 21-27 Dec and the blank chart for the next one
    // runs into January.
    LocalDateTime::SetClock([] { return LocalDateTime::FromParts(2026, 12, 23, 18); });
    Start();
    OpenChart("1");
    Engine::Object& card = *weeks.printPanel->FindChild("Card");
    auto choose = [&](const char* button) {
        Tap(*weeks.printButton);
        rt->RunFor(0.5);
        Tap(*card.FindChild(button));
        rt->RunFor(0.5);
    };
    // The parent reads where the chart went and closes the message.
    auto dismiss = [&] {
        EXPECT_EQ(Find("InfoCanvas/InfoPanel/Card/Header").GetComponent<Engine::Text>()->text, "Printed");
        Tap(Find("InfoCanvas/InfoPanel/Card/OkButton"));
        rt->RunFor(1.5);
    };
    choose("ThisWeekButton");
    dismiss();
    choose("BlankButton");
    dismiss();
    // This choice prints nothing yet. It opens the list, and the page is made from the print
    // button of the week picked there.
    choose("PastWeekButton");
    ASSERT_TRUE(weeks.listPanel->activeInHierarchy());
    Tap(Row(2));
    Tap(*weeks.weekPanel->FindChild("TopBar/PrintButton"));
    // Put back ahead of the ASSERT checks below, which leave the test at once when they fail.
    LocalDateTime::ResetClock();

    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[0].name, "Mia");
    EXPECT_EQ(WeekArchive::Label(printed[0].span, true), "21-27 Dec 2026");
    ASSERT_EQ(printed[0].rows.size(), 2u);
    EXPECT_EQ(printed[0].rows[0].taskName, "Read") << "rows as the chart shows them";
    EXPECT_EQ(printed[0].StarsGiven(), 3);
    EXPECT_EQ(printed[0].goalAmount, 4);
    EXPECT_TRUE(printed[1].blank);
    EXPECT_EQ(WeekArchive::Label(printed[1].span, true), "28 Dec 2026 - 3 Jan 2027");
    // A blank chart keeps its task rows but counts no stars, though the live chart has three.
    EXPECT_EQ(printed[1].StarsGiven(), 0);
    EXPECT_EQ(printed[1].rows.size(), 2u);
    EXPECT_EQ(WeekArchive::Label(printed[2].span, true), "7-13 Dec 2026");
    // The goal comes from the archived week, not from the live chart, whose goal is 4.
    EXPECT_EQ(printed[2].goalAmount, 3);

    const fs::path folder = home.path() / "Documents" / "Larkspur";
    EXPECT_TRUE(fs::exists(folder / "Mia 21-27 Dec 2026.pdf"));
    EXPECT_TRUE(fs::exists(folder / "Mia 28 Dec 2026 - 3 Jan 2027 blank.pdf"));
    const auto opened = Engine::Browser::Opened();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], Engine::Browser::FileAddress(folder / "Mia 21-27 Dec 2026.pdf"));
    EXPECT_EQ(opened[2], Engine::Browser::FileAddress(folder / "Mia 7-13 Dec 2026.pdf"));
    EXPECT_TRUE(log.Contains("Chart printed to " + (folder / "Mia 7-13 Dec 2026.pdf").string()));
    // The third print's message is still up. It is closed, then the week and the list, to get back
    // to the chart's own print button.
    dismiss();
    Tap(*weeks.weekPanel->FindChild("TopBar/BackButton"));
    Tap(*weeks.listPanel->FindChild("TopBar/BackButton"));

    // With no writer set, the same choice has to end in a warning, read as the latest one.
    ChartPrint::writer = nullptr;
    choose("ThisWeekButton");
    EXPECT_EQ(Warnings().back(),
              "The chart could not be printed.\nPrinting is not available in this version of the app.");
}

}  // namespace
