/*
 * Builds a PrintableChart from a chart's record or from an archived week, names a PDF after it and
 * hands both to the installed writer. ThisWeek, PastWeek and Blank each start from Base and add
 * their own dates and rows, so the record and the archive are never changed. Write picks the path,
 * makes the folder and calls the writer; PrintAndOpen then asks the desktop to open the result.
 */
#include "app/print/ChartPrint.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "app/tasks/GenerateDefaultTasks.h"
#include "engine/device/Browser.h"
#include "engine/device/Programs.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Print {

namespace fs = std::filesystem;
using DataPersistence::AppData;
using DataPersistence::ArchivedRow;
using DataPersistence::ArchivedWeek;
using DataPersistence::WeekArchive;
using Engine::LocalDateTime;
using Engine::Log;

// Empty until the program installs one; Write tests it first, because calling an empty
// std::function throws.
ChartPrint::Writer ChartPrint::writer;
std::function<std::string(const PrintableChart&)> ChartPrint::sheet;

int PrintableChart::StarsGiven() const {
    int n = 0;
    for (const auto& row : rows)
        for (bool d : row.days) n += d ? 1 : 0;
    return n;
}

namespace {

// Fills only what the record itself decides; the span, the rows and the blank flag are left to the
// caller.
PrintableChart Base(const AppData& record) {
    PrintableChart chart;
    chart.name = record.profileName;
    chart.iconId = record.profileIconId;
    chart.colourId = record.profileColourId;
    chart.goalAmount = record.goalAmount;
    chart.goalReward = record.goalReward;
    return chart;
}

// The rows in the order the chart shows them: the task added last at the top.
std::vector<ArchivedRow> OnScreen(std::vector<ArchivedRow> rows) {
    // The rows came in by value, so reversing them leaves the archived week in its stored order.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<ArchivedRow> RowsOf(const AppData& record) {
    std::vector<ArchivedRow> rows;
    // A record without a task list still gives a chart, with its name and goal but no rows.
    if (!record.addedTasksList) return rows;
    // Walks backwards to put the newest task on top, so these rows must not go through OnScreen as
    // well.
    for (auto it = record.addedTasksList->rbegin(); it != record.addedTasksList->rend(); ++it) {
        const auto& t = *it;
        rows.push_back({t.taskId,
                        Tasks::GenerateDefaultTasks::ShownName(t.taskId, t.taskName),
                        t.taskIconId,
                        t.taskColourId,
                        {t.mondayStar, t.tuesdayStar, t.wednesdayStar, t.thursdayStar, t.fridayStar, t.saturdayStar,
                         t.sundayStar}});
    }
    return rows;
}

}  // namespace

PrintableChart ChartPrint::ThisWeek(const AppData& record, const LocalDateTime& today) {
    PrintableChart chart = Base(record);
    chart.span = WeekArchive::SpanHolding(today);
    chart.rows = RowsOf(record);
    return chart;
}

PrintableChart ChartPrint::PastWeek(const AppData& record, const ArchivedWeek& week) {
    PrintableChart chart = Base(record);
    chart.span = WeekArchive::SpanOf(week);
    chart.rows = OnScreen(week.rows);
    // Replaces the current goal from Base with the one kept for that week; the name, icon and
    // colour stay those of the record today.
    chart.goalAmount = week.goalAmount;
    chart.goalReward = week.goalReward;
    return chart;
}

PrintableChart ChartPrint::Blank(const AppData& record, const LocalDateTime& today) {
    PrintableChart chart = Base(record);
    // Seven days on is the same weekday of the next week: from Wednesday 16 Dec 2026 it reaches
    // the 23rd, so the span is 21-27 Dec.
    chart.span = WeekArchive::SpanHolding(today.AddDays(7));
    chart.rows = RowsOf(record);
    for (auto& row : chart.rows) row.days = {};
    chart.blank = true;
    return chart;
}

std::string ChartPrint::FileNameFor(const PrintableChart& chart) {
    std::string name;
    for (char c : chart.name) {
        // Compared as unsigned, because where char is signed the bytes of a non-ASCII letter are
        // negative and would pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        name += (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                 c == '>' || c == '|' || u == 0x7F)
                    ? '_'
                    : c;
    }
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
    // Reached by an empty name or one made only of dots and spaces, such as "...".
    if (name.empty()) name = "Chart";
    if (name.size() > 80) {
        // Cut at a character's start, never inside one.
        std::size_t end = 80;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        // The limit counts bytes: if a two-byte letter fills bytes 79 and 80, end steps back to 79
        // and the whole letter is dropped.
        name.resize(end);
    }
    return fmt::format("{0} {1}{2}.pdf", name, WeekArchive::Label(chart.span, true), chart.blank ? " blank" : "");
}

Engine::Result<fs::path> ChartPrint::Write(const PrintableChart& chart, fs::path file) {
    // Checked before anything touches the disk, so no folder is made when nothing can be drawn.
    if (!writer)
        return Engine::Result<fs::path>::Failure(Engine::Tr("Printing is not available in this version of the app."));
    auto failed = [&](const std::string& why) {
        Log::Error(fmt::format("Could not print the chart to {0}\n{1}", Engine::Printable(file.string()), why));
        return Engine::Result<fs::path>::Failure(why);
    };
    try {
        if (file.empty()) file = PrintFolder() / FileNameFor(chart);
        // A bare file name has no parent path, and creating an empty path would be an error; a
        // folder that already exists is not.
        if (file.has_parent_path()) fs::create_directories(file.parent_path());
    } catch (const std::exception& ex) {
        // The folder that cannot be made, said as the file library said it.
        return failed(ex.what());
    }
    // The writer's own failure (Cairo's), said as it said it.
    if (const Engine::Result<void> written = writer(chart, file); !written) return failed(written.reason());
    Log::Info("Chart printed to " + Engine::Printable(file.string()));
    return file;
}

Engine::Result<fs::path> ChartPrint::PrintAndOpen(const PrintableChart& chart) {
    auto file = Write(chart);
    // Made absolute so that the path does not depend on the viewer's working folder. A failed
    // opening is only logged: the file exists, so the caller still gets its path.
    if (file && !Engine::Browser::OpenFile(fs::absolute(*file)))
        Log::Warning("The printed chart is at " + Engine::Printable(file->string()) + " but could not be opened");
    return file;
}

}  // namespace Larkspur::Print
