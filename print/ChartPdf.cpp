/*
 * Draws one week's chart of tasks and stars as a single PDF page with Cairo. Write settles the
 * paper and the first weekday, and WriteOn draws from the top down: header, day names, task rows,
 * goal and reward. Rows, headings and stars line up because RowHeight, RowsShown and StarCentre
 * work from the same layout constants, so they must be given the same paper, row count and first
 * day. Text goes through Runs both when measured and when drawn, which splits it between a text
 * face and the emoji font. The page grows in a temporary file that is renamed at the end.
 */
#include "print/ChartPdf.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/icons/IconCatalogue.h"
#include "app/widgets/ColourConverter.h"
#include "engine/locale/Translation.h"
#include "engine/locale/WeekStart.h"
#include "engine/store/Settings.h"
#include "print/CairoLibrary.h"

namespace Larkspur::Print {

using DataPersistence::WeekArchive;

namespace {

// Cairo's functions, loaded by the first print (Write makes sure of it before drawing).
const CairoLibrary& Cairo() { return *CairoLibrary::Get().value(); }

// The window's palette (app/scenes/Theme.h) in the page's terms.
struct Rgb {
    // Each channel runs from 0 to 1, as cairo_set_source_rgb takes it, so a palette byte of 0xFF
    // becomes 1.
    double r, g, b;
};
constexpr Rgb kInk{0x3D / 255.0, 0x2C / 255.0, 0x2E / 255.0};
constexpr Rgb kInkSoft{0x8A / 255.0, 0x7B / 255.0, 0x75 / 255.0};
constexpr Rgb kGold{0xFF / 255.0, 0xC9 / 255.0, 0x3C / 255.0};
constexpr Rgb kGoldEdge{0xD9 / 255.0, 0x9A / 255.0, 0x00 / 255.0};
constexpr Rgb kLine{0xE6 / 255.0, 0xD8 / 255.0, 0xC4 / 255.0};
constexpr Rgb kSuccess{0x3E / 255.0, 0x9E / 255.0, 0x4B / 255.0};

// The settings' choice of paper: "a4", "letter", or none (the locale's).
constexpr const char* kPaperSizeKey = "paperSize";

// Fonts are asked for by family name, and cairo_select_font_face returns nothing, so a font that
// is not installed goes unnoticed here.
constexpr const char* kBodyFace = "Andika";
constexpr const char* kHeadingFace = "Quicksand";
constexpr const char* kEmojiFace = "Noto Color Emoji";

// Lengths are in points, 72 to the inch, the unit of a Cairo PDF surface, and y grows downwards.
// The sums below put the table's top at 40 + 96 = 136 and the first row at 136 + 40 = 176.
constexpr double kMargin = 40;
constexpr double kHeaderHeight = 96;
constexpr double kDayHeaderHeight = 40;
constexpr double kTaskColumn = 190;
constexpr double kFooterHeight = 104;
constexpr double kMaxRowHeight = 72;
constexpr double kTableTop = kMargin + kHeaderHeight;
constexpr double kRowsTop = kTableTop + kDayHeaderHeight;
// The page's size, and what follows from it.
struct Page {
    double width, height;
    explicit Page(ChartPdf::Paper paper)
        : width(paper == ChartPdf::Paper::Letter ? ChartPdf::kLetterWidth : ChartPdf::kPageWidth),
          height(paper == ChartPdf::Paper::Letter ? ChartPdf::kLetterHeight : ChartPdf::kPageHeight) {}
    // Margin and footer together keep 40 + 104 = 144 points free below the rows.
    double RowsBottom() const { return height - kMargin - kFooterHeight; }
    // Seven equal columns share what the margins and the task column leave: a page 830 wide would
    // give (830 - 80 - 190) / 7 = 80.
    double DayColumn() const { return (width - 2 * kMargin - kTaskColumn) / 7; }
};
// TRANSLATORS: the days of the week, short, over the printed chart's columns.
constexpr std::array<const char*, 7> kDayNames{Engine::N_("Mon"), Engine::N_("Tue"), Engine::N_("Wed"),
                                               Engine::N_("Thu"), Engine::N_("Fri"), Engine::N_("Sat"),
                                               Engine::N_("Sun")};

// Shares the free height evenly between the rows, within two limits. With 400 points free, 4 rows
// would get 100 each and are held to 72. Once the share drops below kMinRowHeight the rows stop
// shrinking and no longer all fit, which is why RowsShown has to limit how many are drawn.
double RowHeight(int rowCount, const Page& page) {
    if (rowCount <= 0) return kMaxRowHeight;
    return std::clamp((page.RowsBottom() - kRowsTop) / rowCount, ChartPdf::kMinRowHeight, kMaxRowHeight);
}

void SetColour(cairo_t* cr, const Rgb& c) { Cairo().set_source_rgb(cr, c.r, c.g, c.b); }

// Emoji go to the colour font, the rest to the text face: the text faces have no emoji and
// Cairo's simple text calls do not fall back by themselves.
bool IsEmoji(char32_t cp) {
    // The ellipsis that Fit adds (0x2026) lies outside these ranges and stays in the text face,
    // while the check mark of a reached goal (0x2714) goes to the emoji font.
    return cp >= 0x1F000 || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
           (cp >= 0x2300 && cp <= 0x23FF) || (cp >= 0x2190 && cp <= 0x21FF) || cp == 0xFE0F || cp == 0x200D ||
           cp == 0x20E3 || cp == 0x00A9 || cp == 0x00AE || cp == 0x2122;
}

struct Run {
    std::string text;
    bool emoji;
};

std::vector<Run> Runs(const std::string& text) {
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The first byte tells the length of a UTF-8 character. A stray continuation byte counts
        // as one, so the loop moves on even in damaged text.
        const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The mask keeps the lead byte's own bits and the loop appends six from each byte after
        // it: E2 98 85 gives 2, then 0x98, then 0x2605, an emoji. The bound on i + k keeps a
        // character broken off at the end from being read past the text.
        char32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
        for (std::size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // A joiner or a variation selector stays with the emoji before it.
        const bool emoji = IsEmoji(cp) || ((cp == 0xFE0F || cp == 0x200D) && !runs.empty() && runs.back().emoji);
        const std::string piece = text.substr(i, len);
        // Neighbours of the same kind share a run, so a word, an emoji and another word give three
        // runs and three font changes.
        if (runs.empty() || runs.back().emoji != emoji) runs.push_back({piece, emoji});
        else runs.back().text += piece;
        i += len;
    }
    return runs;
}

void Face(cairo_t* cr, const char* family, double size, bool bold = false) {
    Cairo().select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                             bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    Cairo().set_font_size(cr, size);
}

double Advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    Cairo().text_extents(cr, text.c_str(), &e);
    // The advance, unlike the width of the ink, includes trailing spaces, so what follows "Goal: "
    // keeps its gap.
    return e.x_advance;
}

struct Style {
    const char* family = kBodyFace;
    double size = 14;
    bool bold = false;
    Rgb colour = kInk;
};

// Has to choose face, size and weight for each run exactly as Draw does, else Fit and DrawCentred
// would measure something other than what gets drawn. It also leaves the last run's font set on
// the context.
double Width(cairo_t* cr, const std::string& text, const Style& s) {
    double w = 0;
    for (const Run& run : Runs(text)) {
        Face(cr, run.emoji ? kEmojiFace : s.family, s.size, s.bold && !run.emoji);
        w += Advance(cr, run.text);
    }
    return w;
}

// The text cut to the width, ending in an ellipsis when it was cut.
std::string Fit(cairo_t* cr, const std::string& text, const Style& s, double width) {
    if (Width(cr, text, s) <= width) return text;
    std::string cut = text;
    while (!cut.empty()) {
        do cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80)) cut.pop_back();  // a lead byte left
        // The ellipsis is measured along with the text, so the result stays within the width. When
        // everything else is cut away the ellipsis is tried alone, and if even that is too wide
        // the result is empty.
        if (Width(cr, cut + "\xE2\x80\xA6", s) <= width) return cut + "\xE2\x80\xA6";
    }
    return {};
}

// The text broken at spaces into lines of at most `width`, no more than `most`; empty when it
// does not fit so (a word wider than the line, or more lines than that).
std::vector<std::string> Lines(cairo_t* cr, const std::string& text, const Style& s, double width, std::size_t most) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Leading, trailing and repeated spaces give empty words; dropping them means lines are
        // joined with single spaces.
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (Width(cr, joined, s) <= width) {
            line = joined;
            continue;
        }
        // With an empty line, `joined` was the word alone and has just proved too wide. Otherwise
        // the word must fit by itself to open the next line.
        if (line.empty() || Width(cr, word, s) > width) return {};
        lines.push_back(line);
        line = word;
        // The word just moved to `line` still needs a line of its own, so having `most` full lines
        // already means one too many. With `most` at 1, the first break ends the attempt.
        if (lines.size() >= most) return {};
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Draws text with its baseline at y; returns the width drawn.
double Draw(cairo_t* cr, double x, double y, const std::string& text, const Style& s) {
    const double start = x;
    for (const Run& run : Runs(text)) {
        Face(cr, run.emoji ? kEmojiFace : s.family, s.size, s.bold && !run.emoji);
        SetColour(cr, s.colour);
        Cairo().move_to(cr, x, y);
        Cairo().show_text(cr, run.text.c_str());
        // Moves on by the same advances that Width adds up, so the returned width equals Width for
        // the same text and style.
        x += Advance(cr, run.text);
    }
    return x - start;
}

void DrawCentred(cairo_t* cr, double cx, double y, const std::string& text, const Style& s) {
    Draw(cr, cx - Width(cr, text, s) / 2, y, text, s);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Corners larger than half a side would overlap; a box 20 high gets a radius of 10 at most.
    r = std::min({r, w / 2, h / 2});
    // Text drawn earlier leaves a current point behind, and cairo_arc would join it to the first
    // corner with a line. Starting a new sub-path prevents that.
    Cairo().new_sub_path(cr);
    Cairo().arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    Cairo().arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    Cairo().arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    Cairo().arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    Cairo().close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer) {
    const double inner = outer * 0.45;
    Cairo().new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // The ten points lie 36 degrees apart, tips and inner corners in turn. The first is at -90
        // degrees, straight up, as y grows downwards.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0) Cairo().move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else Cairo().line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    Cairo().close_path(cr);
}

Rgb ColourOf(const std::string& colourId) {
    const Engine::Color c = Utility::ColourConverter().GetColourFromHex(colourId);
    return {c.r, c.g, c.b};
}
// A colour softened towards white, so a row's tile carries the task's colour and the name on it reads.
Rgb Tint(const Rgb& c, double amount) {
    // An amount of 1 keeps the colour and 0 gives white: at 0.35 a channel of 0 becomes 0.65,
    // while a full channel stays 1.
    return {1 - (1 - c.r) * amount, 1 - (1 - c.g) * amount, 1 - (1 - c.b) * amount};
}

std::string EmojiOf(int iconId) {
    const auto* icon = Icons::IconCatalogue::Find(iconId);
    // An id the catalogue does not know gives an empty text, and WriteOn then draws no icon and
    // leaves no gap for one.
    return icon ? std::string(icon->emoji) : std::string();
}

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { Cairo().surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { Cairo().destroy(c); }
};

}  // namespace

int ChartPdf::RowsShown(int rowCount, Paper paper) {
    // Rounded down to whole rows, so that rows at their least height still end above the footer.
    const int fit = static_cast<int>((Page(paper).RowsBottom() - kRowsTop) / kMinRowHeight);
    return std::min(rowCount, fit);
}

ChartPdf::Point ChartPdf::StarCentre(int row, int day, int rowCount, Paper paper, int firstDay) {
    const Page page(paper);
    const double h = RowHeight(rowCount, page);
    // The column of the day (0 Monday) in a week that starts on firstDay (0 Sunday).
    const int column = (day + 1 - firstDay + 7) % 7;
    // Adding 0.5 moves from a cell's edge to its middle. The row height depends on rowCount, so it
    // must be the chart's full count, not the number of rows shown. With firstDay 0, Sunday (day
    // 6) lands in column 14 % 7 = 0 and Monday in column 1.
    return {kMargin + kTaskColumn + (column + 0.5) * page.DayColumn(), kRowsTop + (row + 0.5) * h};
}

ChartPdf::Paper ChartPdf::PaperOfSize(int widthMm, int heightMm) {
    // Only an exact match, width first, counts as Letter; any other size, even 279 by 216, gives
    // A4.
    return widthMm == 216 && heightMm == 279 ? Paper::Letter : Paper::A4;
}

ChartPdf::Paper ChartPdf::PaperToUse() {
    // An explicit choice wins over the locale; any value other than these two is treated like no
    // choice.
    const std::string chosen = Engine::Settings::GetString(kPaperSizeKey);
    if (chosen == "letter") return Paper::Letter;
    if (chosen == "a4") return Paper::A4;
#ifdef __GLIBC__
    // The locale's paper (LC_ALL, LC_PAPER, LANG), as the environment names it.
    if (locale_t locale = ::newlocale(LC_PAPER_MASK, "", nullptr)) {
        // For these two items glibc returns the number of millimetres itself in place of a pointer
        // to text, so the result is cast and must not be dereferenced.
        const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
        const auto height = static_cast<int>(
            reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
        ::freelocale(locale);
        return PaperOfSize(width, height);
    }
#endif
    return Paper::A4;
}

Engine::Result<void> ChartPdf::Write(const PrintableChart& chart, const std::filesystem::path& file) {
    return WriteOn(chart, file, PaperToUse(), Engine::WeekStart::FirstDay());
}

Engine::Result<void> ChartPdf::WriteOn(const PrintableChart& chart, const std::filesystem::path& file, Paper paper,
                                       int firstDay) {
    const Page page(paper);
    const double dayColumn = page.DayColumn();
    // This check has to come before the first call of Cairo(), which takes the library out of the
    // result without looking whether it loaded.
    if (const auto cairo = CairoLibrary::Get(); !cairo)
        return Engine::Result<void>::Failure("Cannot write the PDF: " + cairo.reason());
    // The temporary file sits beside the target, so the rename at the end stays within one
    // directory and an existing PDF keeps its content until then.
    const std::filesystem::path temp = file.string() + ".part";
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(
        Cairo().pdf_surface_create(temp.c_str(), page.width, page.height));
    // Cairo reports a failed creation through the surface's status and not by a null pointer.
    if (Cairo().surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Engine::Result<void>::Failure(std::string("Cannot write the PDF: ") +
                                             Cairo().status_to_string(Cairo().surface_status(surface.get())));
    Cairo().pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                     fmt::format("{0}: {1}", chart.name, WeekArchive::Label(chart.span, true)).c_str());
    Cairo().pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Larkspur");
    std::unique_ptr<cairo_t, ContextCloser> context(Cairo().create(surface.get()));
    cairo_t* cr = context.get();

    const double right = page.width - kMargin;
    const Rgb chartColour = ColourOf(chart.colourId);

    // The header: a band in the chart's colour, the icon, the name and the week.
    SetColour(cr, Tint(chartColour, 0.35));
    RoundedRect(cr, kMargin, kMargin, right - kMargin, kHeaderHeight - 16, 16);
    Cairo().fill(cr);
    // Without an icon the name starts at 40 + 18 = 58; an icon pushes it right by its own width
    // and 14 more.
    double nameX = kMargin + 18;
    if (const std::string icon = EmojiOf(chart.iconId); !icon.empty())
        nameX += Draw(cr, nameX, kMargin + 58, icon, {kEmojiFace, 44}) + 14;
    const Style title{kHeadingFace, 30, true, kInk};
    Draw(cr, nameX, kMargin + 44, Fit(cr, chart.name, title, right - 18 - nameX), title);
    const Style dates{kBodyFace, 16, false, kInk};
    Draw(cr, nameX, kMargin + 68,
         chart.blank ? Engine::TrF("Week of {0}", WeekArchive::Label(chart.span, true))
                     : WeekArchive::Label(chart.span, true),
         dates);

    // The day headers in the order of the family's week: the day's name and its date, the dates
    // running on from the week's first day (a week from Sunday starts the day before Monday).
    const int daysBeforeMonday = (1 - firstDay + 7) % 7;
    for (int d = 0; d < 7; ++d) {
        // Only x is used, and that does not depend on the row or the row count, so 0 and 1 serve
        // for both.
        const double cx = StarCentre(0, d, 1, paper, firstDay).x;
        const int column = (d + daysBeforeMonday) % 7;
        DrawCentred(cr, cx, kTableTop + 18, Engine::Tr(kDayNames[static_cast<std::size_t>(d)]),
                    {kBodyFace, 14, true, kInk});
        // For a week from Sunday, daysBeforeMonday is 1: Sunday has column 0 and the date Monday -
        // 1, Monday has column 1 and its own date.
        DrawCentred(cr, cx, kTableTop + 34, std::to_string(chart.span.monday.AddDays(column - daysBeforeMonday).Day()),
                    {kBodyFace, 12, false, kInkSoft});
    }

    // The rows.
    const int rowCount = static_cast<int>(chart.rows.size());
    const int shown = RowsShown(rowCount, paper);
    const double h = RowHeight(rowCount, page);
    for (int r = 0; r < shown; ++r) {
        const auto& row = chart.rows[static_cast<std::size_t>(r)];
        const double top = kRowsTop + r * h;
        SetColour(cr, Tint(ColourOf(row.taskColourId), 0.45));
        RoundedRect(cr, kMargin, top + 2, kTaskColumn - 8, h - 4, std::min(10.0, h / 3));
        Cairo().fill(cr);
        double x = kMargin + 6;
        // The icon grows with the row up to 28 points: a row of 40 gives 22, and from about 51 on
        // the limit holds.
        const double iconSize = std::min(h * 0.55, 28.0);
        if (const std::string icon = EmojiOf(row.taskIconId); !icon.empty())
            x += Draw(cr, x, top + h / 2 + iconSize * 0.36, icon, {kEmojiFace, iconSize}) + 6;
        // The task's name on one line, else on two, else smaller (down to two thirds of its
        // size, as two lines fit in the row), and only then cut.
        const double nameWidth = kMargin + kTaskColumn - 14 - x;
        Style name{kBodyFace, std::clamp(h * 0.36, 9.0, 15.0), false, kInk};
        const double fullSize = name.size;
        std::vector<std::string> nameLines = Lines(cr, row.taskName, name, nameWidth, 1);
        // Two lines are tried half a point smaller each time. Line spacing is 1.15 of the size, so
        // two lines take 2.3 of it, and (h - 6) / 2.3 is the largest size at which both fit with 6
        // points to spare. A row 72 high starts at 15 and stops at 10.
        for (double size = fullSize; nameLines.empty() && size >= std::max(7.0, fullSize * 2 / 3); size -= 0.5) {
            name.size = std::min(size, (h - 6) / 2.3);
            nameLines = Lines(cr, row.taskName, name, nameWidth, 2);
        }
        if (nameLines.empty()) {
            // Nothing fitted, so the name goes back to the largest size that leaves room for two
            // lines, and one line is tried again because that size may be below the full one.
            name.size = std::min(fullSize, (h - 6) / 2.3);
            nameLines = Lines(cr, row.taskName, name, nameWidth, 1);
            if (nameLines.empty()) {
                // Two lines: as much as fits on the first, the rest cut on the second.
                std::string first;
                std::size_t cut = 0;
                // Tries ever longer beginnings that end at a space and keeps the last that fits.
                // If even the first word is too wide, `first` stays empty and the whole name is
                // cut on a single line.
                for (std::size_t at = row.taskName.find(' '); at != std::string::npos;
                     at = row.taskName.find(' ', at + 1)) {
                    if (Width(cr, row.taskName.substr(0, at), name) > nameWidth) break;
                    first = row.taskName.substr(0, at);
                    cut = at + 1;
                }
                nameLines = first.empty()
                                ? std::vector<std::string>{Fit(cr, row.taskName, name, nameWidth)}
                                : std::vector<std::string>{first, Fit(cr, row.taskName.substr(cut), name, nameWidth)};
            }
        }
        const double lineHeight = name.size * 1.15;
        // Centres the block of lines on the row: with two lines of size 10 the spacing is 11.5, so
        // the first baseline moves up by 5.75 and the second ends as far below. The 0.35 lowers
        // the baseline so that the letters, not their feet, sit in the middle.
        double baseline = top + h / 2 + name.size * 0.35 - lineHeight * static_cast<double>(nameLines.size() - 1) / 2;
        for (const std::string& line : nameLines) {
            Draw(cr, x, baseline, line, name);
            baseline += lineHeight;
        }
        // The line under the row.
        SetColour(cr, kLine);
        Cairo().set_line_width(cr, 0.8);
        Cairo().move_to(cr, kMargin + kTaskColumn - 4, top + h);
        Cairo().line_to(cr, right, top + h);
        Cairo().stroke(cr);
        // Based on the smaller side of the cell, so a star spans at most about three quarters of
        // it and keeps clear of its neighbours.
        const double outer = std::min(dayColumn, h) * 0.38;
        for (int d = 0; d < 7; ++d) {
            const Point c = StarCentre(r, d, rowCount, paper, firstDay);
            StarPath(cr, c.x, c.y, outer);
            Cairo().set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // Day 0 is Monday here as in StarCentre, whatever day the week starts on. A blank
            // chart gets outlines only, even for days that hold a star.
            if (row.days[static_cast<std::size_t>(d)] && !chart.blank) {
                SetColour(cr, kGold);
                // Filling with preserve keeps the path, which the stroke then needs for the edge;
                // a plain fill would clear it.
                Cairo().fill_preserve(cr);
                SetColour(cr, kGoldEdge);
                Cairo().set_line_width(cr, 1);
                Cairo().stroke(cr);
            } else {
                SetColour(cr, kInkSoft);
                Cairo().set_line_width(cr, 1.2);
                Cairo().stroke(cr);
            }
        }
    }
    // The footer's baselines follow from here: 26 + 14 + 28 puts the reward 68 points below the
    // last row, or 78 with the line about further tasks, within the 104 kept for the footer.
    double y = kRowsTop + shown * h + 26;
    if (rowCount == 0) {
        DrawCentred(cr, page.width / 2, kRowsTop + 40, Engine::Tr("No tasks on this chart yet."),
                    {kBodyFace, 14, false, kInkSoft});
        y = kRowsTop + 80;
    }
    if (shown < rowCount) {
        // The number is passed twice, once to choose the plural form and once to be printed: 14
        // tasks with 12 shown give "and 2 more tasks".
        Draw(cr, kMargin, y - 8,
             Engine::TrNF("and {0} more task", "and {0} more tasks", static_cast<unsigned long>(rowCount - shown),
                          rowCount - shown),
             {kBodyFace, 11, false, kInkSoft});
        y += 10;
    }

    // The goal and the reward: written in by hand when the chart has none.
    const Style label{kBodyFace, 16, true, kInk};
    const Style value{kBodyFace, 16, false, kInk};
    y += 14;
    double x = kMargin + Draw(cr, kMargin, y, Engine::Tr("Goal: "), label);
    if (chart.goalAmount > 0)
        x += Draw(cr, x, y,
                  Engine::TrNF("{0} star", "{0} stars", static_cast<unsigned long>(chart.goalAmount), chart.goalAmount),
                  value);
    else x += Draw(cr, x, y, Engine::Tr("________ stars"), value);
    if (!chart.blank) {
        const int given = chart.StarsGiven();
        // The total counts every task of the chart, also those that found no room on the page: 3
        // tasks make 21 stars.
        std::string tally = "    " + Engine::TrNF("{0} of {1} star given", "{0} of {1} stars given",
                                                  static_cast<unsigned long>(rowCount) * 7, given, rowCount * 7);
        const bool reached = chart.goalAmount > 0 && given >= chart.goalAmount;
        Draw(cr, x, y, tally, {kBodyFace, 16, false, kInkSoft});
        if (reached) {
            // The tally was drawn in another colour but with the same face and size as `value`, so
            // measuring with that style gives its width.
            x += Width(cr, tally, value);
            Draw(cr, x, y, Engine::Tr("  \xE2\x9C\x94 goal reached"), {kBodyFace, 16, true, kSuccess});
        }
    }
    y += 28;
    x = kMargin + Draw(cr, kMargin, y, Engine::Tr("Reward: "), label);
    const std::string reward = chart.goalReward.empty() ? "______________________" : chart.goalReward;
    Draw(cr, x, y, Fit(cr, reward, value, right - x), value);

    Cairo().show_page(cr);
    context.reset();
    // Finishing writes out the rest of the PDF, so a write error such as a full disk may only show
    // in the status afterwards. That status must be read before the surface is released.
    Cairo().surface_finish(surface.get());
    const cairo_status_t status = Cairo().surface_status(surface.get());
    surface.reset();
    std::error_code ec;
    if (status != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(temp, ec);
        return Engine::Result<void>::Failure(std::string("Cannot write the PDF: ") + Cairo().status_to_string(status));
    }
    // The finished page takes the name only once it is whole.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Engine::Result<void>::Failure("Cannot write the PDF: " + ec.message());
    }
    return Engine::Result<void>::Done();
}

}  // namespace Larkspur::Print
