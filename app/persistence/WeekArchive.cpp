/*
 * Keeps the finished weeks of one profile in a JSON file with a backup beside it. WeekOf makes a
 * week from a chart record, and Append adds it through Update, which loads the history, changes
 * it, writes it, reads it back and then writes the backup. Load turns to the backup when the main
 * file does not read, and to an empty history when neither does. Parse tries the fast parser and
 * passes undecided text to ParseReference; both build the history with the same templates. The
 * remaining functions work out week starts, streaks and calendar labels from the archived weeks.
 */
#include "app/persistence/WeekArchive.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"

namespace Larkspur::DataPersistence {

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::LocalDateTime;
using Engine::Log;
using Json = Engine::RecordSerializer::Json;

namespace {

// TRANSLATORS: the months, short, as in "1-7 Dec 2026".
constexpr std::array<const char*, 12> kMonths{
    Engine::N_("Jan"), Engine::N_("Feb"), Engine::N_("Mar"), Engine::N_("Apr"), Engine::N_("May"), Engine::N_("Jun"),
    Engine::N_("Jul"), Engine::N_("Aug"), Engine::N_("Sep"), Engine::N_("Oct"), Engine::N_("Nov"), Engine::N_("Dec")};

// Text cut to the cap at a character boundary (the parser has checked it is UTF-8).
std::string Capped(const std::string& text) {
    if (text.size() <= WeekArchive::kMaxTextBytes) return text;
    // text[end] is the first byte to be cut off. If it has the form 10xxxxxx it continues a
    // character, so the cut moves back to that character's first byte and drops it whole. With a
    // cut between the two bytes of "é" (C3 A9), end moves from A9 to C3 and neither byte is kept.
    std::size_t end = WeekArchive::kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The same reading over either parser's view of the document: the fast one (simdjson, through
// the record serializer) and the reference one (nlohmann), which decides what the fast one
// refuses. Members are matched by name, the last of a repeated name counting, as both read it.
struct TreeNode {
    // Not owned: the parsed document must outlive each node made from it.
    const Json* json;
    bool IsObject() const { return json->is_object(); }
    bool IsArray() const { return json->is_array(); }
    bool GetString(std::string& out) const {
        if (!json->is_string()) return false;
        out = json->get_ref<const std::string&>();
        return true;
    }
    bool GetBool(bool& out) const {
        if (!json->is_boolean()) return false;
        out = json->get<bool>();
        return true;
    }
    bool GetInteger(std::int64_t& out) const {
        // Unsigned is tested first because is_number_integer is true for unsigned values as well.
        // A value above the signed maximum is refused, as the cast would turn it negative.
        if (json->is_number_unsigned()) {
            const auto v = json->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
            out = static_cast<std::int64_t>(v);
            return true;
        }
        if (!json->is_number_integer()) return false;
        out = json->get<std::int64_t>();
        return true;
    }
    template <typename F>
    void ForEachMember(F&& f) const {
        for (const auto& [key, value] : json->items()) f(std::string_view(key), TreeNode{&value});
    }
    template <typename F>
    void ForEachElement(F&& f) const {
        for (const auto& value : *json) f(TreeNode{&value});
    }
};

// A member that is absent or not a string reads as empty text, so it does not cost the row or week
// it belongs to.
template <typename Node>
std::string TextOf(const std::optional<Node>& node) {
    std::string out;
    return node && node->GetString(out) ? Capped(out) : std::string();
}

// Absent, non-integer, negative and too large values all read as 0; they are not clamped to the
// nearest bound, so 3,000,000,000 gives 0.
template <typename Node>
int IntOf(const std::optional<Node>& node) {
    std::int64_t v = 0;
    if (!node || !node->GetInteger(v) || v < 0 || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

// A date must be a string of 19 bytes that parses, with a year from kMinYear to kMaxYear, both
// included. What a missing date means is left to the caller: FromRoot drops a week without an end
// but works out a missing start.
template <typename Node>
std::optional<LocalDateTime> DateOf(const std::optional<Node>& node) {
    std::string text;
    if (!node || !node->GetString(text) || text.size() != 19) return std::nullopt;
    const auto moment = LocalDateTime::Parse(text);
    if (!moment || moment->Year() < WeekArchive::kMinYear || moment->Year() > WeekArchive::kMaxYear)
        return std::nullopt;
    return moment;
}

// The members of an object by name, the last of a repeated name counting.
template <typename Node, std::size_t N>
std::array<std::optional<Node>, N> Members(const Node& object, const std::array<std::string_view, N>& names) {
    // The slots follow the order of the names, and callers use them by number. A change to a list
    // of names therefore needs the same change to the indexes where the result is read. Unlisted
    // keys are ignored.
    std::array<std::optional<Node>, N> out;
    object.ForEachMember([&](std::string_view key, const Node& value) {
        for (std::size_t i = 0; i < N; ++i)
            if (key == names[i]) out[i] = value;
    });
    return out;
}

template <typename Node>
ArchivedRow RowOf(const Node& row) {
    // The numbers in m below are positions in this list.
    static constexpr std::array<std::string_view, 5> kNames{"taskId", "taskName", "taskIconId", "taskColourId", "days"};
    const auto m = Members(row, kNames);
    ArchivedRow out;
    out.taskId = TextOf(m[0]);
    out.taskName = TextOf(m[1]);
    out.taskIconId = IntOf(m[2]);
    out.taskColourId = TextOf(m[3]);
    if (m[4] && m[4]->IsArray()) {
        std::size_t d = 0;
        m[4]->ForEachElement([&](const Node& day) {
            bool given = false;
            // GetBool leaves given false for anything but a boolean, so [true, 1, false] gives a
            // star on the first day alone. Entries past the seventh are counted but not stored;
            // days missing at the end stay as ArchivedRow starts them.
            if (d < 7) out.days[d] = day.GetBool(given) && given;
            ++d;
        });
    }
    return out;
}

void Note(std::vector<std::string>* problems, std::string text) {
    // The list may be null when the caller wants no notes. It stops at 20 entries, which also
    // bounds the lines Load logs for one file.
    if (problems && problems->size() < 20) problems->push_back(std::move(text));
}

// The counts follow from the rows and the goal: a hand-edited count cannot disagree with the grid.
void Recount(ArchivedWeek& week) {
    // Counted from zero, so a second call gives the same result. The rows and the goal must be
    // filled in before the call.
    week.starsGiven = 0;
    for (const auto& row : week.rows)
        for (bool day : row.days) week.starsGiven += day ? 1 : 0;
    // Without a goal nothing counts as reached. With a goal of 10, the tenth star reaches it and 9
    // do not.
    week.goalReached = week.goalAmount > 0 && week.starsGiven >= week.goalAmount;
}

}  // namespace

WeekArchive::WeekArchive(fs::path profileDirectory) : directory_(std::move(profileDirectory)) {}

fs::path WeekArchive::FilePath() const { return directory_ / std::string(kFileName); }
// The extension is added after the file's own, not put in its place, so the two paths differ only
// at the end.
fs::path WeekArchive::BackupPath() const { return fs::path(FilePath().string() + std::string(kBackupExtension)); }

std::string WeekArchive::Serialize(const WeekHistory& history) {
    // One week to a line: the file stays readable and a new week changes one line.
    std::string out = "{\n";
    // The outer object is put together as text because dump indents either every level or none. An
    // unset start is left out, which FromRoot accepts without a note.
    if (history.since) out += fmt::format("  \"since\": \"{0}\",\n", history.since->ToString());
    out += "  \"weeks\": [";
    for (std::size_t i = 0; i < history.weeks.size(); ++i) {
        const ArchivedWeek& week = history.weeks[i];
        Json rows = Json::array();
        for (const auto& row : week.rows) {
            Json days = Json::array();
            for (bool d : row.days) days.push_back(d);
            rows.push_back(Json{{"taskId", row.taskId},
                                {"taskName", row.taskName},
                                {"taskIconId", row.taskIconId},
                                {"taskColourId", row.taskColourId},
                                {"days", std::move(days)}});
        }
        // starsGiven and goalReached are written, but FromRoot does not read them: it counts again
        // from the rows.
        Json entry{{"began", week.began.ToString()}, {"ended", week.ended.ToString()},
                   {"goalAmount", week.goalAmount},  {"goalReward", week.goalReward},
                   {"starsGiven", week.starsGiven},  {"goalReached", week.goalReached},
                   {"rows", std::move(rows)}};
        if (week.chartLastUpdated != 0) entry["chartLastUpdated"] = week.chartLastUpdated;
        // The comma goes in front of each week but the first, so none trails after the last.
        out += i == 0 ? "\n    " : ",\n    ";
        // An indent of -1 keeps the week on one line. The replace handler turns bytes that are not
        // UTF-8 into the replacement character, where the default would throw and stop the write.
        out += entry.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    out += history.weeks.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

namespace {

template <typename Node>
Engine::Result<WeekHistory> FromRoot(const Node& root, std::vector<std::string>* problems) {
    static constexpr std::array<std::string_view, 2> kRoot{"since", "weeks"};
    const auto top = Members(root, kRoot);
    // A missing list is the one fault in the content that fails the whole text; a bad week further
    // down costs that week alone.
    if (!top[1] || !top[1]->IsArray()) return Engine::Result<WeekHistory>::Failure("It holds no list of weeks.");
    WeekHistory history;
    history.since = DateOf(top[0]);
    if (top[0] && !history.since) Note(problems, "The start of the first week is not a date.");
    std::size_t count = 0;
    top[1]->ForEachElement([&](const Node&) { ++count; });
    // The newest weeks stand at the end, so the surplus is skipped at the front. With three weeks
    // too many, first is 3 and indexes 0 to 2 are passed over. This is why the list is walked once
    // for its length.
    const std::size_t first = count > WeekArchive::kMaxWeeks ? count - WeekArchive::kMaxWeeks : 0;
    if (first > 0)
        Note(problems, fmt::format("{0} weeks past the cap of {1} were left out.", first, WeekArchive::kMaxWeeks));
    history.weeks.reserve(count - first);
    std::size_t i = 0;
    top[1]->ForEachElement([&](const Node& entry) {
        // Advanced before any return, so the week numbers in the notes match positions in the
        // file, counted from 1.
        const std::size_t index = i++;
        if (index < first) return;
        if (!entry.IsObject()) {
            Note(problems, fmt::format("Week {0} is not an object.", index + 1));
            return;
        }
        static constexpr std::array<std::string_view, 6> kWeek{"began",      "ended", "goalAmount",
                                                               "goalReward", "rows",  "chartLastUpdated"};
        const auto m = Members(entry, kWeek);
        const auto ended = DateOf(m[1]);
        // The end date cannot be filled in from anything else in the entry, and a missing start is
        // worked out from it, so a week without one is dropped.
        if (!ended) {
            Note(problems, fmt::format("Week {0} has no end date that reads.", index + 1));
            return;
        }
        ArchivedWeek week;
        week.ended = *ended;
        const auto began = DateOf(m[0]);
        // A start that is missing or later than the end becomes seven days before the end: a week
        // that ended on 14 December then began on 7 December.
        week.began = began && *began <= *ended ? *began : ended->AddDays(-7);
        week.goalAmount = IntOf(m[2]);
        week.goalReward = TextOf(m[3]);
        if (m[4] && m[4]->IsArray()) {
            std::size_t rows = 0;
            m[4]->ForEachElement([&](const Node& row) {
                // Every element is counted for the note, kept or not. One that is not an object
                // takes no place under the cap.
                ++rows;
                if (row.IsObject() && week.rows.size() < WeekArchive::kMaxRows) week.rows.push_back(RowOf(row));
            });
            if (rows > WeekArchive::kMaxRows)
                Note(problems, fmt::format("Week {0} has {1} rows; the first {2} were kept.", index + 1, rows,
                                           WeekArchive::kMaxRows));
        }
        if (std::int64_t stamp = 0; m[5] && m[5]->GetInteger(stamp)) week.chartLastUpdated = stamp;
        Recount(week);
        history.weeks.push_back(std::move(week));
    });
    return history;
}

}  // namespace

Engine::Result<WeekHistory> WeekArchive::ParseReference(std::string_view text, std::vector<std::string>* problems) {
    const Engine::Result<Json> root = Engine::RecordSerializer::ParseObject(text);
    // The JSON reader's own words.
    if (!root) return Engine::Result<WeekHistory>::Failure(root.reason());
    // The nodes point into root, which lives until the return; the history holds copies and does
    // not need it afterwards.
    return FromRoot(TreeNode{&*root}, problems);
}

Engine::Result<WeekHistory> WeekArchive::Parse(std::string_view text, std::vector<std::string>* problems) {
    std::optional<Engine::Result<WeekHistory>> history;
    // A year of weeks is a few hundred kilobytes: the fast parser reads it within a frame.
    const Engine::Result<bool> decided = Engine::RecordSerializer::ReadDocument(
        text, [&](const Engine::JsonValue& root) { history = FromRoot(root, problems); });
    // There are three outcomes: a failure is final, true means the callback has filled history,
    // and false leaves the text to the reference parser.
    if (!decided) return Engine::Result<WeekHistory>::Failure(decided.reason());
    if (*decided) return std::move(*history);
    return ParseReference(text, problems);
}

// Although const, this can change the disk: it may rewrite the main file from the backup or move a
// damaged one aside.
WeekHistory WeekArchive::Load() const {
    const fs::path file = FilePath();
    const fs::path backup = BackupPath();
    // An empty return has two meanings, told apart by missing: set, the file is not there; still
    // false, it is there but does not read, and the reason has been logged.
    auto readFile = [](const fs::path& path, bool& missing) -> std::optional<WeekHistory> {
        auto unread = [&](const std::string& why) -> std::optional<WeekHistory> {
            Log::Warning(fmt::format("The past weeks at {0} could not be read.\n{1}", path.string(), why));
            return std::nullopt;
        };
        const Engine::Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(path, kMaxFileSize);
        if (!text) return unread(text.reason());
        if (!*text) {
            missing = true;
            return std::nullopt;
        }
        std::vector<std::string> problems;
        Engine::Result<WeekHistory> history = Parse(**text, &problems);
        if (!history) return unread(history.reason());
        for (const auto& p : problems) Log::Warning("Past weeks at " + path.string() + ": " + p);
        return std::move(history).value();
    };
    bool missing = false;
    if (auto history = readFile(file, missing)) return *history;
    // With neither file there, the empty history is returned without a warning. A missing main
    // file with a backup present goes on to the restore.
    bool backupMissing = false;
    if (missing && !AtomicFile::FileExists(backup)) return {};  // no week archived yet
    if (auto history = readFile(backup, backupMissing)) {
        // The backup's bytes are copied as they stand, not serialized again. If the copy fails,
        // that is logged and the history already read is still returned.
        const Engine::Result<std::string> bytes = AtomicFile::Read(backup, kMaxFileSize);
        const Engine::Result<void> rolled = bytes ? AtomicFile::Write(file, *bytes)
                                                  : Engine::Result<void>::Failure(bytes.reason());
        if (rolled) Log::Warning("Had to roll back the past weeks to their backup file at: " + backup.string());
        else
            Log::Warning(
                fmt::format("Could not roll back the past weeks to {0}\n{1}", backup.string(), rolled.reason()));
        return *history;
    }
    // Neither reads: the history starts anew; the damaged file is kept aside for a look by hand.
    Log::Warning("The past weeks could not be read nor rolled back; they start anew at: " + file.string());
    std::error_code ec;
    // A missing file has nothing to keep. Moving a damaged one frees its name for the next write.
    if (!missing) fs::rename(file, fs::path(file.string() + ".damaged"), ec);
    return {};
}

namespace {
// One lock serves the archives of all profiles in this process. It is not recursive, so a change
// function given to Update must not call Update or Append itself.
std::mutex& ArchiveWrites() {
    static std::mutex writes;
    return writes;
}
}  // namespace

// Weeks that end after tomorrow go first, the furthest ahead before the others, then weeks from
// the front of the list. With two too many and one of them dated next year, that one and the first
// in the list are dropped. A list within the cap is left alone, whatever its dates.
void WeekArchive::Cap(std::vector<ArchivedWeek>& weeks) {
    if (weeks.size() <= kMaxWeeks) return;
    const std::int64_t tomorrow = Engine::LocalDateTime::Now().AddDays(1).seconds();
    std::vector<std::size_t> ahead;  // the weeks after tomorrow, latest first
    for (std::size_t i = 0; i < weeks.size(); ++i)
        if (weeks[i].ended.seconds() > tomorrow) ahead.push_back(i);
    // The sort is stable, so of weeks with the same end the one earlier in the list is dropped
    // first.
    std::stable_sort(ahead.begin(), ahead.end(),
                     [&](std::size_t a, std::size_t b) { return weeks[a].ended.seconds() > weeks[b].ended.seconds(); });
    // Weeks are marked and not erased yet, because erasing would shift the positions held in
    // ahead.
    std::vector<bool> dropped(weeks.size(), false);
    std::size_t left = weeks.size();
    for (std::size_t i = 0; i < ahead.size() && left > kMaxWeeks; ++i, --left) dropped[ahead[i]] = true;
    // Then the oldest: the first in the list that are left.
    for (std::size_t i = 0; i < weeks.size() && left > kMaxWeeks; ++i)
        if (!dropped[i]) {
            dropped[i] = true;
            --left;
        }
    std::vector<ArchivedWeek> kept;
    kept.reserve(left);
    for (std::size_t i = 0; i < weeks.size(); ++i)
        if (!dropped[i]) kept.push_back(std::move(weeks[i]));
    weeks = std::move(kept);
}

Engine::Result<void> WeekArchive::Append(const ArchivedWeek& week) const {
    const auto written = Update([&](WeekHistory& history) {
        history.weeks.push_back(week);
        // Capped before the write. FromRoot cuts surplus weeks by position alone, so a file over
        // the cap could lose a real week there and keep one dated far ahead.
        Cap(history.weeks);
    });
    return written ? Engine::Result<void>::Done() : Engine::Result<void>::Failure(written.reason());
}

Engine::Result<std::string> WeekArchive::Update(const std::function<void(WeekHistory&)>& change) const {
    // Held from the load to the backup. Two updates that loaded the same history would otherwise
    // each write it with their own change, and the later write would lose the other's week.
    const std::lock_guard<std::mutex> lock(ArchiveWrites());
    WeekHistory history = Load();
    change(history);
    auto failed = [this](const std::string& why) {
        Log::Error(fmt::format("Could not write the past weeks in {0}\n{1}", FilePath().string(), why));
        return Engine::Result<std::string>::Failure(why);
    };
    std::string text;
    try {
        fs::create_directories(directory_);
        text = Serialize(history);
    } catch (const std::exception& ex) {
        // The file library's failure to make the folder (a full disk, a read-only folder), said
        // as it said it.
        return failed(ex.what());
    }
    if (const Engine::Result<void> first = AtomicFile::Write(FilePath(), text); !first) return failed(first.reason());
    // The backup takes the bytes only once they read back as written.
    Engine::Result<std::string> written = AtomicFile::Read(FilePath(), kMaxFileSize);
    if (!written) return failed(written.reason());
    if (*written != text) return failed("The file did not read back as written.");
    // Matching bytes show that the write worked; this shows that the text can be loaded. Up to
    // here a failure leaves the backup as it was, for Load to fall back on.
    if (const auto reread = Parse(*written); !reread) return failed(reread.reason());
    if (const Engine::Result<void> backup = AtomicFile::Write(BackupPath(), *written); !backup)
        return failed(backup.reason());
    return written;
}

void WeekArchive::MarkStart(const LocalDateTime& now) const {
    // A backup alone is enough to stop this: Load can still restore its weeks, which a fresh main
    // file would hide.
    if (AtomicFile::FileExists(FilePath()) || AtomicFile::FileExists(BackupPath())) return;
    WeekHistory history;
    history.since = now;
    const std::string text = Serialize(history);
    Engine::Result<void> written = AtomicFile::Write(FilePath(), text);
    // The backup is written only if the main file was; either failure ends in the one warning
    // below.
    if (written) written = AtomicFile::Write(BackupPath(), text);
    if (!written)
        Log::Warning(fmt::format("Could not start the past weeks at {0}\n{1}", FilePath().string(), written.reason()));
}

std::optional<ArchivedWeek> WeekArchive::WeekOf(const AppData& record, const LocalDateTime& began,
                                                const LocalDateTime& ended) {
    ArchivedWeek week;
    // A start after the end, as when the clock was set back, is brought to the end, so began is
    // not later than ended.
    week.began = began <= ended ? began : ended;
    week.ended = ended;
    week.goalAmount = std::max(0, record.goalAmount);
    week.goalReward = record.goalReward;
    week.chartLastUpdated = record.lastUpdated;
    // A record without a task list gives a week without rows, not an error.
    if (record.addedTasksList) {
        for (const auto& task : *record.addedTasksList) {
            if (week.rows.size() >= kMaxRows) break;
            week.rows.push_back({task.taskId,
                                 task.taskName,
                                 task.taskIconId,
                                 task.taskColourId,
                                 {task.mondayStar, task.tuesdayStar, task.wednesdayStar, task.thursdayStar,
                                  task.fridayStar, task.saturdayStar, task.sundayStar}});
        }
    }
    Recount(week);
    // A week with neither a star nor a goal is not worth a line. One with a goal of 5 and no stars
    // is kept, and as a goal not reached it ends a streak.
    if (week.starsGiven == 0 && week.goalAmount == 0) return std::nullopt;
    return week;
}

LocalDateTime WeekArchive::BeganOf(const WeekHistory& history, const LocalDateTime& ended) {
    // Weeks join up: if the last one ended on 7 December at 20:00, the next begins at that moment.
    // Only the last in the list is looked at, and it is passed over if it ends after this one.
    if (!history.weeks.empty() && history.weeks.back().ended <= ended) return history.weeks.back().ended;
    // The recorded start serves the first week alone. When neither source fits, the week is taken
    // as seven days long.
    if (history.weeks.empty() && history.since && *history.since <= ended) return *history.since;
    return ended.AddDays(-7);
}

int WeekArchive::Streak(const std::vector<ArchivedWeek>& weeks) {
    int streak = 0;
    // Counts back from the newest week to the first that missed its goal: reached, missed,
    // reached, reached gives 2. An empty list gives 0.
    for (auto it = weeks.rbegin(); it != weeks.rend() && it->goalReached; ++it) ++streak;
    return streak;
}

WeekSpan WeekArchive::SpanHolding(const LocalDateTime& day) {
    const LocalDateTime date = day.Date();
    // Turns a day number with Sunday as 0 into the days since Monday: Monday 1 gives 7 % 7 = 0,
    // Wednesday 3 gives 2, and Sunday gives 6, so it closes its week and does not open the next.
    const int sinceMonday = (date.DayOfWeek() + 6) % 7;
    const LocalDateTime monday = date.AddDays(-sinceMonday);
    return {monday, monday.AddDays(6)};
}

WeekSpan WeekArchive::SpanOf(const ArchivedWeek& week) {
    const std::int64_t end = week.ended.seconds();
    // At most the last seven days (604,800 seconds) count, so a chart left open for a month is
    // placed by its end.
    const std::int64_t start = std::max(week.began.seconds(), end - 7 * 86400);
    // The middle decides which calendar week it is, so a reset some hours either side of midnight
    // does not shift it. From Sunday 6 December 2026 20:00 to Sunday 13 December 20:00 the middle
    // is Thursday 10 December 08:00, which gives 7 to 13 December.
    return SpanHolding(LocalDateTime::FromSeconds(start + (end - start) / 2));
}

std::string WeekArchive::Label(const WeekSpan& span, bool withYear) {
    const LocalDateTime& a = span.monday;
    const LocalDateTime& b = span.sunday;
    // Months run from 1 to 12 and the table from 0 to 11.
    const char* ma = Engine::Tr(kMonths[static_cast<std::size_t>(a.Month() - 1)]);
    const char* mb = Engine::Tr(kMonths[static_cast<std::size_t>(b.Month() - 1)]);
    // Years are compared before months because the month form prints Sunday's year alone. The
    // three forms are "28 Dec 2026 - 3 Jan 2027", "30 Nov - 6 Dec 2026" and "7-13 Dec 2026";
    // without withYear the years drop out.
    if (a.Year() != b.Year())
        return withYear ? fmt::format("{0} {1} {2} - {3} {4} {5}", a.Day(), ma, a.Year(), b.Day(), mb, b.Year())
                        : fmt::format("{0} {1} - {2} {3}", a.Day(), ma, b.Day(), mb);
    const std::string year = withYear ? fmt::format(" {0}", b.Year()) : std::string();
    if (a.Month() != b.Month()) return fmt::format("{0} {1} - {2} {3}{4}", a.Day(), ma, b.Day(), mb, year);
    return fmt::format("{0}-{1} {2}{3}", a.Day(), b.Day(), mb, year);
}

}  // namespace Larkspur::DataPersistence
