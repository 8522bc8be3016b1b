#pragma once
#include <filesystem>

#include "app/print/ChartPrint.h"

namespace Larkspur::Print {

// The chart on one page, portrait, A4 or Letter as the locale's paper is, drawn with Cairo: the child's name and icon
// and the week's dates at the top, a row per task (its icon and name on a tile of its colour) with the seven day
// columns, the stars given filled in gold and the empty ones as outlines to colour in, the goal and the reward below.
// Text is drawn with the app's faces through fontconfig, icons with the colour emoji font, as in the window.
class ChartPdf {
public:
    static constexpr double kPageWidth = 595.276;  // A4, in points
    static constexpr double kPageHeight = 841.89;
    static constexpr double kLetterWidth = 612;  // US Letter
    static constexpr double kLetterHeight = 792;
    // Rows past what fits at the smallest row height are named in a line below the grid.
    static constexpr double kMinRowHeight = 18;

    enum class Paper { A4, Letter };
    // The paper to print on: the settings' "paperSize" ("a4" or "letter") when chosen, else
    // the locale's (LC_PAPER: Letter where it says 216 x 279 mm), else A4.
    static Paper PaperToUse();
    // The paper a glibc locale gives (its LC_PAPER width and height in mm).
    static Paper PaperOfSize(int widthMm, int heightMm);

    // On the paper to use, the days in the order of the family's week (WeekStart). Done, or why
    // the file cannot be written ("Cannot write the PDF: ...").
    static Engine::Result<void> Write(const PrintableChart& chart, const std::filesystem::path& file);
    // On this paper, the week starting on `firstDay` (0 Sunday, 1 Monday ... 6 Saturday).
    static Engine::Result<void> WriteOn(const PrintableChart& chart, const std::filesystem::path& file, Paper paper,
                                        int firstDay);

    struct Point {
        double x, y;
    };
    // The centre of a day's star (0 Monday ... 6 Sunday) in a row (0-based), in points from the
    // page's top left, in a week that starts on `firstDay` (0 Sunday, 1 Monday).
    static Point StarCentre(int row, int day, int rowCount, Paper paper = Paper::A4, int firstDay = 1);
    // Rows drawn on the page for a chart of this many.
    static int RowsShown(int rowCount, Paper paper = Paper::A4);
};

}  // namespace Larkspur::Print
