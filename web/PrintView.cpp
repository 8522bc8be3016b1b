// The browser's print of a chart: the same one-page A4 chart as the desktop's PDF (the header in
// the chart's colour with its icon, name and week; the days in the family's order with their
// dates; a tile per task in its colour; a star per day, gold where given; the goal and the
// reward), drawn as SVG in the same measures, fonts and colours, and handed to the page, which
// shows it as its print view and opens the browser's print sheet (window.print()): a phone
// prints it or saves it as a PDF from there.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/icons/IconCatalogue.h"
#include "app/print/ChartPrint.h"
#include "app/widgets/ColourConverter.h"
#include "engine/locale/Translation.h"
#include "engine/locale/WeekStart.h"
#include "engine/store/Log.h"

// clang-format off
EM_JS(int, larkspur_print_page, (const char* svg, const char* title), {
  return Module.printPage(UTF8ToString(svg), UTF8ToString(title)) ? 1 : 0;
});
// clang-format on

namespace Web {

namespace {

using Larkspur::Print::PrintableChart;

// The desktop's page, in points (A4).
constexpr double kWidth = 595.276, kHeight = 841.89;
constexpr double kMargin = 40, kHeaderHeight = 96, kDayHeaderHeight = 40, kTaskColumn = 190, kFooterHeight = 104;
constexpr double kMinRowHeight = 22, kMaxRowHeight = 72;
constexpr double kTableTop = kMargin + kHeaderHeight, kRowsTop = kTableTop + kDayHeaderHeight;
constexpr double kRowsBottom = kHeight - kMargin - kFooterHeight;
// The seven day columns split what the margins and the task column leave: (595.276 - 80 - 190) /
// 7, about 46.47 points each.
constexpr double kDayColumn = (kWidth - 2 * kMargin - kTaskColumn) / 7;
constexpr const char* kInk = "#3D2C2E";
constexpr const char* kInkSoft = "#8A7B75";
constexpr const char* kGold = "#FFC93C";
constexpr const char* kGoldEdge = "#D99A00";
constexpr const char* kLine = "#E6D8C4";
// Monday is index 0, the same order as row.days. The names are only marked for translation here;
// Tr looks them up at drawing time, so they follow the language in use.
constexpr std::array<const char*, 7> kDayNames{Engine::N_("Mon"), Engine::N_("Tue"), Engine::N_("Wed"),
                                               Engine::N_("Thu"), Engine::N_("Fri"), Engine::N_("Sat"),
                                               Engine::N_("Sun")};

// Escapes text for use as element content. Chart, task and reward names are free text, and a bare
// & or < would break the SVG. Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A colour softened towards white, as the desktop's page tints tiles.
std::string Tint(const std::string& colourId, double amount) {
    const Engine::Color c = Larkspur::Utility::ColourConverter().GetColourFromHex(colourId);
    // Scales the distance from white: amount 1 keeps the channel and 0 gives 255. A channel of 0
    // at amount 0.35 becomes 255 * 0.65 = 165.75, rounded to 166.
    auto channel = [amount](float v) { return static_cast<int>(std::lround(255 * (1 - (1 - v) * amount))); };
    return fmt::format("#{0:02X}{1:02X}{2:02X}", channel(c.r), channel(c.g), channel(c.b));
}

// An id the catalogue doesn't have gives an empty string, on which the callers leave out both the
// icon and its indent.
std::string Emoji(int iconId) {
    const auto* icon = Larkspur::Icons::IconCatalogue::Find(iconId);
    return icon ? std::string(icon->emoji) : std::string();
}

// y is the baseline of the text, not its top. Only the text is escaped; family, colour and anchor
// go into the attributes as they are, so they must be literals without double quotes.
std::string Text(double x, double y, const std::string& text, double size, const char* family, bool bold,
                 const char* colour, const char* anchor = "start") {
    return fmt::format(
        "<text x=\"{0:.2f}\" y=\"{1:.2f}\" font-family=\"{2}, 'Noto Color Emoji', sans-serif\" font-size=\"{3:.2f}\" "
        "font-weight=\"{4}\" fill=\"{5}\" text-anchor=\"{6}\">{7}</text>",
        x, y, family, size, bold ? 700 : 400, colour, anchor, Xml(text));
}

// Ten corners 36 degrees apart, alternating between the outer radius and 0.45 of it. The start at
// -90 degrees puts a tip at the top, as y grows downwards in SVG.
std::string Star(double cx, double cy, double outer, bool given) {
    std::string points;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : outer * 0.45;
        points += fmt::format("{0:.2f},{1:.2f} ", cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return given ? fmt::format(
                       "<polygon class=\"star given\" points=\"{0}\" fill=\"{1}\" stroke=\"{2}\" "
                       "stroke-width=\"1\" stroke-linejoin=\"round\"/>",
                       points, kGold, kGoldEdge)
                 : fmt::format(
                       "<polygon class=\"star\" points=\"{0}\" fill=\"none\" stroke=\"{1}\" "
                       "stroke-width=\"1.2\" stroke-linejoin=\"round\"/>",
                       points, kInkSoft);
}

}  // namespace

std::string PrintViewOf(const PrintableChart& chart) {
    using Larkspur::DataPersistence::WeekArchive;
    const double right = kWidth - kMargin;
    // The viewBox keeps every coordinate below in points, while width and height give the printed
    // size in millimetres.
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {0} {1}\" width=\"210mm\" height=\"296mm\">", kWidth,
        kHeight);
    // The header.
    svg += fmt::format("<rect x=\"{0}\" y=\"{0}\" width=\"{1}\" height=\"{2}\" rx=\"16\" fill=\"{3}\"/>", kMargin,
                       right - kMargin, kHeaderHeight - 16, Tint(chart.colourId, 0.35));
    double nameX = kMargin + 18;
    if (const std::string icon = Emoji(chart.iconId); !icon.empty()) {
        svg += Text(nameX, kMargin + 58, icon, 44, "'Noto Color Emoji'", false, kInk);
        nameX += 58;
    }
    svg += Text(nameX, kMargin + 44, chart.name, 30, "Quicksand", true, kInk);
    const std::string week = WeekArchive::Label(chart.span, true);
    svg += Text(nameX, kMargin + 68, chart.blank ? Engine::TrF("Week of {0}", week) : week, 16, "Andika", false, kInk);

    // The days, in the family's order, with their dates.
    const int firstDay = Engine::WeekStart::FirstDay();
    // The column Monday falls in. A first day of 1 is Monday and gives 0; a first day of 0 is
    // Sunday and gives (1 - 0 + 7) % 7 = 1.
    const int daysBeforeMonday = (1 - firstDay + 7) % 7;
    // The centre of a day's column, with Monday as day 0. It must order the days just as column
    // does in the loop below, or the dates would stand under the wrong names.
    auto columnX = [firstDay](int day) {
        return kMargin + kTaskColumn + (((day + 1 - firstDay + 7) % 7) + 0.5) * kDayColumn;
    };
    for (int d = 0; d < 7; ++d) {
        const int column = (d + daysBeforeMonday) % 7;
        svg += Text(columnX(d), kTableTop + 18, Engine::Tr(kDayNames[static_cast<std::size_t>(d)]), 14, "Andika", true,
                    kInk, "middle");
        // Days placed before Monday take their dates from before span.monday: in a week starting
        // on Sunday, Sunday is in column 0 and gets monday - 1, not monday + 6.
        svg += Text(columnX(d), kTableTop + 34,
                    std::to_string(chart.span.monday.AddDays(column - daysBeforeMonday).Day()), 12, "Andika", false,
                    kInkSoft, "middle");
    }

    // The rows.
    const int rowCount = static_cast<int>(chart.rows.size());
    // Room for 521.89 / 22, so 23 rows at most; the rest are only counted in the note under the
    // table.
    const int shown = std::min(rowCount, static_cast<int>((kRowsBottom - kRowsTop) / kMinRowHeight));
    // The rows share the height within limits: 10 rows get 52.19 each, 5 rows stop at 72, and 30
    // rows stay at 22 with 23 of them shown. An empty chart takes the first branch, which avoids
    // dividing by zero.
    const double h = rowCount <= 0 ? kMaxRowHeight
                                   : std::clamp((kRowsBottom - kRowsTop) / rowCount, kMinRowHeight, kMaxRowHeight);
    for (int r = 0; r < shown; ++r) {
        const auto& row = chart.rows[static_cast<std::size_t>(r)];
        const double top = kRowsTop + r * h;
        svg += fmt::format(
            "<rect x=\"{0}\" y=\"{1:.2f}\" width=\"{2}\" height=\"{3:.2f}\" rx=\"{4:.2f}\" fill=\"{5}\"/>", kMargin,
            top + 2, kTaskColumn - 8, h - 4, std::min(10.0, h / 3), Tint(row.taskColourId, 0.45));
        // The left end of the next piece in the tile. The name's data-width is what remains from
        // here to 216: 170 without an icon, less when one has moved x along.
        double x = kMargin + 6;
        const double iconSize = std::min(h * 0.55, 28.0);
        if (const std::string icon = Emoji(row.taskIconId); !icon.empty()) {
            // The baseline sits 0.36 of the size below the row's middle, which centres the glyph
            // by eye; the name does the same with 0.35.
            svg += Text(x, top + h / 2 + iconSize * 0.36, icon, iconSize, "'Noto Color Emoji'", false, kInk);
            x += iconSize * 1.25 + 6;
        }
        // At the lowest row height 22 * 0.36 = 7.92 is raised to 9, and at 72 the size stops at
        // 15.
        const double nameSize = std::clamp(h * 0.36, 9.0, 15.0);
        // Fitted to the tile by the browser when it would run past it.
        svg += fmt::format(
            "<text class=\"task\" x=\"{0:.2f}\" y=\"{1:.2f}\" font-family=\"Andika, 'Noto Color Emoji', sans-serif\" "
            "font-size=\"{2:.2f}\" fill=\"{3}\" data-width=\"{4:.2f}\">{5}</text>",
            x, top + h / 2 + nameSize * 0.35, nameSize, kInk, kMargin + kTaskColumn - 14 - x, Xml(row.taskName));
        svg += fmt::format(
            "<line x1=\"{0}\" y1=\"{1:.2f}\" x2=\"{2}\" y2=\"{1:.2f}\" stroke=\"{3}\" "
            "stroke-width=\"0.8\"/>",
            kMargin + kTaskColumn - 4, top + h, right, kLine);
        // Measured by the narrower side of the cell, so stars overlap neither sideways nor between
        // rows: 8.36 at row height 22, and about 17.66 once the row is taller than the column is
        // wide.
        const double outer = std::min(kDayColumn, h) * 0.38;
        for (int d = 0; d < 7; ++d)
            svg += Star(columnX(d), kRowsTop + (r + 0.5) * h, outer,
                        row.days[static_cast<std::size_t>(d)] && !chart.blank);
    }
    // From here y is the running baseline of what follows the table. Even when the rows fill their
    // space and the note is added, the reward line ends at 697.89 + 26 + 10 + 14 + 28 = 775.89,
    // above the bottom margin at 801.89.
    double y = kRowsTop + shown * h + 26;
    if (rowCount == 0) {
        svg += Text(kWidth / 2, kRowsTop + 40, Engine::Tr("No tasks on this chart yet."), 14, "Andika", false, kInkSoft,
                    "middle");
        // With no rows y would be only 26 below the header, above the message just drawn at 40, so
        // it is set anew.
        y = kRowsTop + 80;
    }
    if (shown < rowCount) {
        svg += Text(kMargin, y - 8,
                    Engine::TrNF("and {0} more task", "and {0} more tasks",
                                 static_cast<unsigned long>(rowCount - shown), rowCount - shown),
                    11, "Andika", false, kInkSoft);
        y += 10;
    }
    // The goal and the reward: lines to write them in by hand when the chart has none.
    y += 14;
    const std::string goal = chart.goalAmount > 0
                                 ? Engine::TrNF("{0} star", "{0} stars", static_cast<unsigned long>(chart.goalAmount),
                                                chart.goalAmount)
                                 : std::string("____________");
    svg += Text(kMargin, y, Engine::Tr("Goal: ") + goal, 16, "Andika", true, kInk);
    svg += Text(kMargin, y + 28,
                Engine::Tr("Reward: ") + (chart.goalReward.empty() ? std::string("____________") : chart.goalReward),
                16, "Andika", true, kInk);
    svg += "</svg>";
    return svg;
}

// Installs the browser's way of printing in ChartPrint::sheet, so it has to run before a chart is
// printed. The function returns an empty string on success and otherwise a translated message.
void UsePrintView() {
    Larkspur::Print::ChartPrint::sheet = [](const PrintableChart& chart) -> std::string {
        // The title goes to the page as plain text, so it isn't escaped as the texts inside the
        // SVG are.
        const std::string title = fmt::format("{0}: {1}", chart.name,
                                              Larkspur::DataPersistence::WeekArchive::Label(chart.span, true));
        if (!larkspur_print_page(PrintViewOf(chart).c_str(), title.c_str()))
            return Engine::Tr("This browser cannot print.");
        Engine::Log::Info("Chart handed to the browser's print: " + Engine::Printable(title));
        return {};
    };
}

}  // namespace Web
