#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/persistence/AppData.h"
#include "engine/core/Result.h"
#include "engine/device/LocalDateTime.h"

namespace Larkspur::DataPersistence {

// One row of a finished week: the task as the chart showed it and its seven day flags.
struct ArchivedRow {
    std::string taskId;
    std::string taskName;
    int taskIconId = 0;
    std::string taskColourId;
    std::array<bool, 7> days{};  // Monday to Sunday
};

// A finished week of one chart, kept when its stars were cleared.
struct ArchivedWeek {
    Engine::LocalDateTime began;  // the previous week's end, or the chart's first save
    Engine::LocalDateTime ended;  // the reset
    std::vector<ArchivedRow> rows;
    int goalAmount = 0;
    std::string goalReward;
    int starsGiven = 0;
    bool goalReached = false;
    // The chart's save stamp (its lastUpdated) when the week was kept, 0 when unknown: a reset
    // that finds the chart unchanged since then knows its week is already kept (the app was
    // stopped between keeping the week and clearing the chart).
    std::int64_t chartLastUpdated = 0;

    int Slots() const { return static_cast<int>(rows.size()) * 7; }
};

// The Monday and Sunday of the calendar week a finished week stands for.
struct WeekSpan {
    Engine::LocalDateTime monday;
    Engine::LocalDateTime sunday;
};

// A chart's past weeks, oldest first, and the moment its current week began.
struct WeekHistory {
    std::optional<Engine::LocalDateTime> since;
    std::vector<ArchivedWeek> weeks;
};

// The archive of a chart's finished weeks: "weeks.json" beside the chart's save file, with a
// backup beside it, each written whole or not at all. Reading takes what is sound in the file
// (a hand-edited file may hold anything) and never throws; a file that does not read at all is
// rolled back from its backup, or the history starts anew, with a warning in the log. Nothing
// here can stop the chart's own file from being loaded or saved.
class WeekArchive {
public:
    static constexpr std::string_view kFileName = "weeks.json";
    static constexpr std::string_view kBackupExtension = ".bak";
    // Beyond these the file is read as far as the caps: files larger than this are taken as
    // damaged, the newest weeks are kept, rows past the cap and long texts are cut.
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxWeeks = 2600;  // fifty years
    static constexpr std::size_t kMaxRows = 200;
    static constexpr std::size_t kMaxTextBytes = 512;
    static constexpr int kMinYear = 1970;
    static constexpr int kMaxYear = 2999;

    explicit WeekArchive(std::filesystem::path profileDirectory);

    std::filesystem::path FilePath() const;
    std::filesystem::path BackupPath() const;

    // The history as it stands; an empty one when there is none or nothing of it reads.
    WeekHistory Load() const;
    // Appends the week (past the cap, weeks dated after `Cap`'s tomorrow go first, then the
    // oldest). Done, or, with an error logged, why it could not be written.
    Engine::Result<void> Append(const ArchivedWeek& week) const;
    // Brings the weeks down to the cap: first those that end after tomorrow (no reset of this
    // family made them yet: a device's clock far ahead, or a server's file), the latest of them
    // first; then the oldest. So weeks of years ahead never push the family's real past weeks
    // out. The order of those kept stays as it was.
    static void Cap(std::vector<ArchivedWeek>& weeks);
    // Changes the history as it stands and writes it whole with its backup. Changes of one
    // archive in this process follow one another (a reset on the frame loop and a sync on its
    // worker never lose each other's weeks). The text written; or, with an error logged, why it
    // could not be written.
    Engine::Result<std::string> Update(const std::function<void(WeekHistory&)>& change) const;
    // Writes an empty history beginning now when the chart has no archive yet (its first save).
    void MarkStart(const Engine::LocalDateTime& now) const;

    // The week a chart's record holds, ending now: nothing when it has no star and no goal.
    static std::optional<ArchivedWeek> WeekOf(const AppData& record, const Engine::LocalDateTime& began,
                                              const Engine::LocalDateTime& ended);
    // When the week that ends now began: the previous week's end, else the chart's first
    // save, else seven days ago.
    static Engine::LocalDateTime BeganOf(const WeekHistory& history, const Engine::LocalDateTime& ended);

    // The text of a history, and a history from text. Parse reads what is sound and writes a
    // note of each part it passed over into `problems`; it fails, saying why, only when the text
    // is not a JSON object holding a list of weeks.
    static std::string Serialize(const WeekHistory& history);
    static Engine::Result<WeekHistory> Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // The same with the reference reader alone (nlohmann), which Parse falls back on.
    static Engine::Result<WeekHistory> ParseReference(std::string_view text,
                                                      std::vector<std::string>* problems = nullptr);

    // Weeks in a row at the goal, counted back from the newest.
    static int Streak(const std::vector<ArchivedWeek>& weeks);
    // The calendar week a finished week stands for: the one holding the middle of its last
    // seven days, so a reset on Monday morning or on Sunday evening both name the week just done.
    static WeekSpan SpanOf(const ArchivedWeek& week);
    // The week that holds a day, Monday to Sunday.
    static WeekSpan SpanHolding(const Engine::LocalDateTime& day);
    // "16-22 Dec", "30 Dec - 5 Jan"; with the year: "16-22 Dec 2026", "29 Dec 2025 - 4 Jan 2026".
    static std::string Label(const WeekSpan& span, bool withYear = false);

private:
    std::filesystem::path directory_;
};

}  // namespace Larkspur::DataPersistence
