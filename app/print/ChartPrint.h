#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/WeekArchive.h"
#include "engine/core/Result.h"
#include "engine/device/Programs.h"

namespace Larkspur::Print {

// What goes on a printed chart: the child's name and icon, the week's dates, the rows with their
// stars (none on a blank chart), the goal and the reward.
struct PrintableChart {
    std::string name;
    int iconId = 0;
    std::string colourId;
    DataPersistence::WeekSpan span;
    std::vector<DataPersistence::ArchivedRow> rows;  // as the chart shows them: the task added last on top
    int goalAmount = 0;
    std::string goalReward;
    bool blank = false;

    int StarsGiven() const;
};

// A chart on paper. The app knows what to print and where; the drawing of the page (a PDF) is a
// writer that the program installs, so a build without one still runs and says it cannot print.
class ChartPrint {
public:
    // Draws the chart into the file: done, or why it cannot.
    using Writer = std::function<Engine::Result<void>(const PrintableChart&, const std::filesystem::path&)>;
    static Writer writer;

    // The chart as the record holds it now, for the week that holds today.
    static PrintableChart ThisWeek(const DataPersistence::AppData& record, const Engine::LocalDateTime& today);
    // A finished week as it was kept.
    static PrintableChart PastWeek(const DataPersistence::AppData& record, const DataPersistence::ArchivedWeek& week);
    // The same rows with no star, for the week after this one.
    static PrintableChart Blank(const DataPersistence::AppData& record, const Engine::LocalDateTime& today);

    // The "Larkspur" folder in the user's documents folder, where charts are printed.
    static std::filesystem::path PrintFolder() { return Engine::UserFolders::Documents() / "Larkspur"; }
    // "Mia 14-20 Dec 2026.pdf", "Mia 21-27 Dec 2026 blank.pdf": safe as a file name.
    static std::string FileNameFor(const PrintableChart& chart);

    // Writes the chart with the installed writer into `file` (the print folder when empty).
    // The file written, or why not.
    static Engine::Result<std::filesystem::path> Write(const PrintableChart& chart, std::filesystem::path file = {});
    // A front end with a print sheet of its own (the browser's print, where a phone prints or
    // saves a PDF): the chart is handed to it in place of a file. Empty when it took the chart,
    // else why not. Unset on the desktop, which writes the PDF.
    static std::function<std::string(const PrintableChart&)> sheet;

    // Writes it and opens it in the desktop's viewer.
    static Engine::Result<std::filesystem::path> PrintAndOpen(const PrintableChart& chart);
};

}  // namespace Larkspur::Print
