#pragma once
#include <filesystem>

#include "app/chart/ChartPrint.h"

namespace Larkspur::Print {

// The chart on one A4 page, portrait, drawn with Cairo: the child's name and icon and the
// week's dates at the top, a row per task (its icon and name on a tile of its colour) with the
// seven day columns, the stars given filled in gold and the empty ones as outlines to colour
// in, the goal and the reward below. Text is drawn with the app's faces through fontconfig,
// icons with the colour emoji font, as in the window.
class ChartPdf {
public:
    static constexpr double kPageWidth = 595.276;  // points
    static constexpr double kPageHeight = 841.89;
    // Rows past what fits at the smallest row height are named in a line below the grid.
    static constexpr double kMinRowHeight = 18;

    // Throws std::runtime_error when the file cannot be written.
    static void Write(const PrintableChart& chart, const std::filesystem::path& file);

    struct Point {
        double x, y;
    };
    // The centre of a day's star in a row (0-based), in points from the page's top left.
    static Point StarCentre(int row, int day, int rowCount);
    // Rows drawn on the page for a chart of this many.
    static int RowsShown(int rowCount);
};

}  // namespace Larkspur::Print
