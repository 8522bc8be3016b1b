// larkspur-data: a family's save data from the command line, read through the app's own file
// store with the app's own settings, so it sees exactly what the app sees.
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/HomeArchive.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/persistence/WeekArchive.h"
#include "app/print/ChartPrint.h"
#include "app/sync/FileLocalRecords.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "dav/CurlDavClient.h"
#include "engine/device/LocalDateTime.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/HomeLock.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"
#include "tools/larkspur-data/CommandLine.h"

#ifdef LARKSPUR_HAVE_PRINT
#include "print/ChartPdf.h"
#endif

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;

using DataTool::Invocation;
using Json = nlohmann::ordered_json;

// The file store reports through the log; the tool passes those lines on to stderr.
class LogToStderr {
public:
    // The capture takes over the log's lines while this object lives, so console output is turned
    // off. The destructor does not turn it back on: a command that makes one of these leaves the
    // console off for the rest of the run.
    LogToStderr() { Log::SetConsole(false); }
    // Flushing here lets a command return early, or let an exception pass, and still show what was
    // logged. The capture is a member, destroyed after this body has run, so its entries are still
    // there to read.
    ~LogToStderr() { Flush(); }
    // Commands call this by hand before they print their result, so that the store's messages come
    // ahead of it. Entries are cleared once printed; the destructor's later call then prints just
    // what was logged since.
    void Flush() {
        for (const auto& e : capture_.Entries())
            std::cerr << '[' << Engine::LogLevelName(e.level) << "] " << e.message << '\n';  // escaped where logged
        capture_.Clear();
    }

private:
    Log::Capture capture_;
};

// Each command makes its own handler when it runs, and the data path is asked for at that moment.
// Going through this one function keeps the path, file name and encryption setting the same for
// the commands that read, check or sync records.
FileDataHandler MakeHandler() {
    return FileDataHandler(Engine::Paths::PersistentDataPath(), std::string(PersistenceConfig::kSaveFileName),
                           PersistenceConfig::kUseEncryption);
}

using Engine::Printable;

// A moment in Unix seconds as ISO 8601 in UTC: "2024-03-15T12:00:00Z".
std::string IsoUtc(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: March 2024 is held as
    // 124 and 2 and printed as 2024-03.
    return fmt::format("{0:04}-{1:02}-{2:02}T{3:02}:{4:02}:{5:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// A record's `lastUpdated` as ISO 8601 in UTC; null for a record never stamped.
Json IsoOfStamp(std::int64_t packed) {
    // Zero marks a record without a stamp. It must leave before the arithmetic below, which would
    // turn it into a date that looks real.
    if (packed == 0) return nullptr;
    const std::int64_t ticks = PackedDate::UtcTicks(packed) - PackedDate::kUnixEpochTicks;
    std::int64_t seconds = ticks / PackedDate::kTicksPerSecond;
    // Integer division rounds toward zero, which for a moment before 1970 is upward. Half a second
    // before the epoch gives 0 with a negative remainder; stepping down makes it -1, printed as
    // 1969-12-31T23:59:59Z. Whole negative seconds have no remainder and stay as they are.
    if (ticks % PackedDate::kTicksPerSecond < 0) --seconds;
    return IsoUtc(seconds);
}

// One JSON document on standard output; text that is not UTF-8 (a name from a damaged file) is
// replaced, never passed on.
void PrintJson(const Json& document) {
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The commands that read the home stop on a home that is not there, where the app would start
// a new one: a mistyped --home is said, not taken for an empty family.
bool HomeIsThere() {
    // The overload with an error code does not throw on a file system error. A home whose status
    // cannot be read therefore ends in the same message as a missing one.
    std::error_code ec;
    if (fs::is_directory(Engine::Paths::Home(), ec)) return true;
    std::cerr << "larkspur-data: there is no home at " << Printable(Engine::Paths::Home().string())
              << " (name it with --home, or start the app once)\n";
    return false;
}

// Neither the home's existence nor its lock is asked for, so this answers on a new computer and
// while the app is running.
int Where(const Invocation&) {
    std::cout << "home=" << Printable(Engine::Paths::Home().string()) << '\n'
              << "data=" << Printable(Engine::Paths::PersistentDataPath().string()) << '\n'
              << "file=" << PersistenceConfig::kSaveFileName << '\n';
    return 0;
}

// Commands that may write (a rollback rewrites a save file) hold the home as the app does. A home
// that is not there has nothing to write.
struct WriteAccess {
    // The lock lasts as long as this object. A caller has to keep the result of TakeHome() in a
    // named variable until its last read or write; as an unnamed temporary it would be gone at the
    // end of the statement.
    Engine::HomeLock lock;
    int refusal = 0;  // the exit status when the home cannot be had
};

// Three results are possible: the lock held with refusal 0, no home with an empty lock and refusal
// 0, or a refusal with its message already printed. Callers return a refusal other than 0 as their
// exit status and add no message of their own.
WriteAccess TakeHome() {
    WriteAccess access;
    std::error_code ec;
    // Refusal 0 here does not mean that the home is held. Callers rule this case out beforehand:
    // the reading commands through HomeIsThere(), the import by making the directory first.
    if (!fs::is_directory(Engine::Paths::Home(), ec)) return access;
    auto result = Engine::HomeLock::Acquire(Engine::Paths::Home());
    if (!result.lock.held()) {
        std::cerr << "larkspur-data: " << result.error << '\n';
        // 3 is kHomeBusy, for a home that someone else holds; 1 is kFailed, for a lock that could
        // not be taken for another reason. Scripts can wait and retry on 3.
        access.refusal = result.busy ? 3 : 1;
        return access;
    }
    access.lock = std::move(result.lock);
    return access;
}

int List(const Invocation& in) {
    if (!HomeIsThere()) return DataTool::kFailed;
    // Listing looks like plain reading, but loading a damaged profile can roll its file back. So
    // the lock comes before the handler, and the command ends with status 3 while the app has the
    // home.
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const auto profiles = handler.LoadAllProfiles();
    log.Flush();
    if (in.Has("--json")) {
        Json list = Json::array();
        // A record may lack either list; it then counts as 0 rows or 0 tasks, as in the plain
        // output below. The ordered JSON type keeps the keys in the order written here.
        for (const auto& [id, data] : profiles)
            list.push_back({{"id", id},
                            {"name", data.profileName},
                            {"lastUpdated", IsoOfStamp(data.lastUpdated)},
                            {"rows", data.addedTasksList ? data.addedTasksList->size() : 0},
                            {"catalogue", data.createdTasksList ? data.createdTasksList->size() : 0}});
        PrintJson(list);
        return 0;
    }
    for (const auto& [id, data] : profiles) {
        std::cout << fmt::format("{0}\t{1}\t{2}\t{3}\t{4}\n", Printable(id), Printable(data.profileName),
                                 PackedDate::Format(data.lastUpdated),
                                 data.addedTasksList ? data.addedTasksList->size() : 0,
                                 data.createdTasksList ? data.createdTasksList->size() : 0);
    }
    return 0;
}

int Show(const Invocation& in) {
    // Indexing without a test relies on this command's table entry, which sets both the least and
    // the greatest number of operands to 1. The same holds for history, print, export and import.
    const std::string& profileId = in.operands[0];
    if (!HomeIsThere()) return DataTool::kFailed;
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const auto data = handler.Load(profileId, true);
    log.Flush();
    if (!data) {
        std::cerr << "No record could be loaded for profile: " << Printable(profileId) << '\n';
        return 1;
    }
    if (in.Has("--json")) {
        // The record goes through its own text form so that one field can be replaced and the rest
        // stays as the serializer wrote it. Without --json that text is printed unchanged, with
        // lastUpdated in the serializer's form.
        Json record = Json::parse(Engine::RecordSerializer::ToJson(*data));
        record["lastUpdated"] = IsoOfStamp(data->lastUpdated);
        PrintJson(record);
        return 0;
    }
    std::cout << Engine::RecordSerializer::ToJson(*data) << '\n';
    return 0;
}

// This goes to the files directly with ReadFile and not through Load, which could roll a damaged
// file back and so change what is being checked. As nothing is written, the home's lock is not
// taken and the check also runs beside the app.
int Check(const Invocation& in) {
    if (!HomeIsThere()) return DataTool::kFailed;
    const bool json = in.Has("--json");
    Json problems = Json::array();
    // Every return after this point goes through here, which gives --json one document on each
    // path, also when nothing is saved or the root is unusable. The count of problems decides the
    // status: 0 for none, 1 for one or more.
    auto done = [&](int bad) {
        if (json) PrintJson({{"ok", bad == 0}, {"problems", problems}});
        return bad == 0 ? 0 : 1;
    };
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const fs::path root = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    // The status is that of the path itself, so a link in place of the data directory is not a
    // directory here, even when it points to one. It falls into the branch below and is reported;
    // a path where nothing exists counts as a home without saves and passes.
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (!fs::is_directory(rootStatus)) {
        if (fs::exists(rootStatus)) {
            const char* why = fs::is_symlink(rootStatus) ? "a symbolic link, not followed" : "not a directory";
            if (json) problems.push_back({{"path", root.string()}, {"problem", why}});
            else std::cout << Printable(root.string()) << '\t' << why << '\n';
            return done(1);
        }
        return done(0);  // nothing saved yet
    }
    int bad = 0;
    // The plain output is one line per problem with one tab between path and reason, so line
    // breaks and tabs inside a reason become spaces. JSON needs no such care and gets the reason
    // as it came. The count feeds the exit status through done().
    auto report = [&](const fs::path& file, const std::string& why) {
        std::string reason = why;
        for (char& c : reason)
            if (c == '\n' || c == '\t') c = ' ';
        if (json) problems.push_back({{"path", file.string()}, {"problem", why}});
        else std::cout << Printable(file.string()) << '\t' << Printable(reason) << '\n';
        ++bad;
    };
    // The entry's own type, links not followed.
    auto present = [&](const fs::path& file) { return fs::exists(fs::symlink_status(file, ec)); };
    // Opening the directory and stepping through it can throw, for instance on missing permission.
    // The exception becomes one more problem, filed under the root, and the problems found before
    // it are kept.
    try {
        for (const auto& entry : fs::directory_iterator(root)) {
            std::error_code typeError;
            if (entry.is_symlink(typeError)) {
                // This status follows the link, unlike the test around it. A link to a directory
                // could pass for a profile and is reported; a link to a file, or to nothing, is
                // skipped without a word.
                if (fs::is_directory(entry.status(typeError))) report(entry.path(), "a symbolic link, not followed");
                continue;
            }
            if (!entry.is_directory(typeError)) continue;
            const std::string id = entry.path().filename().string();
            const fs::path saveFile = entry.path() / PersistenceConfig::kSaveFileName;
            const fs::path backup = fs::path(saveFile.string() + ".bak");
            // One of the two files is enough to make a directory a profile. A directory with a
            // backup but no save file is thus looked at and not passed over.
            if (!present(saveFile) && !present(backup)) continue;  // not a profile
            if (id == FileDataHandler::kDeletingName) continue;    // a deletion cut short: removed by the next one
            // This test comes after the one for the deletion's name, so that a leftover of a
            // deletion is not reported as a badly named profile. A bad name is reported once and
            // the files inside are not read.
            if (!FileDataHandler::IsValidProfileId(id)) {
                report(entry.path(), "the name is not a profile id; the app skips this directory");
                continue;
            }
            // At least one file of the pair exists by now, so a missing one is a problem of its
            // own. A profile with a sound save file and no backup gives one line ending in
            // "missing" and exit status 1.
            for (const fs::path& file : {saveFile, backup}) {
                if (!present(file)) {
                    report(file, "missing");
                    continue;
                }
                const auto record = handler.ReadFile(file);
                // The result has two layers. The outer one fails with a reason when the file
                // cannot be read as a record; the inner one is empty when reading went well but
                // gave no record. The outer has to be tested first, as the inner exists only on
                // success.
                if (!record) report(file, record.reason());
                else if (!*record) report(file, "empty");
            }
        }
    } catch (const std::exception& ex) {
        report(root, ex.what());
    }
    return done(bad);
}

// A chart's record and its past weeks, as the app would load them.
struct ChartAndWeeks {
    Larkspur::DataPersistence::AppData record;
    Larkspur::DataPersistence::WeekHistory history;
};

// Callers take the home first, because this load too can roll a file back. On failure the message
// is already printed and the caller just returns 1.
std::optional<ChartAndWeeks> LoadChart(const std::string& profileId) {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    auto data = handler.Load(profileId, true);
    // The id "manage" is refused here even when it loads. So history and print do not accept it,
    // while show, which loads for itself, does.
    if (!data || profileId == "manage") {
        // The store's own messages go out before the summary line, so the cause is read first. On
        // success the destructor prints them when this function returns, still ahead of the
        // caller's output.
        log.Flush();
        std::cerr << "No chart could be loaded for profile: " << Printable(profileId) << '\n';
        return std::nullopt;
    }
    ChartAndWeeks out{std::move(*data), {}};
    out.history = Larkspur::DataPersistence::WeekArchive(handler.ProfileDirectory(profileId)).Load();
    return out;
}

int History(const Invocation& in) {
    using Larkspur::DataPersistence::WeekArchive;
    const std::string& profileId = in.operands[0];
    if (!HomeIsThere()) return DataTool::kFailed;
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    const auto chart = LoadChart(profileId);
    if (!chart) return 1;
    const auto& weeks = chart->history.weeks;
    if (in.Has("--json")) {
        Json list = Json::array();
        for (std::size_t i = 0; i < weeks.size(); ++i) {
            const auto& w = weeks[i];
            // The span's Monday and Sunday are worked out by SpanOf and stand beside the recorded
            // began and ended, which are given in full. Of the span just the first ten characters
            // are kept, the length of a date such as 2024-03-15.
            const auto span = WeekArchive::SpanOf(w);
            // Weeks are numbered from 1 in both outputs, and print --week takes the same number
            // and subtracts 1 again. Changing the base here alone would make print pick a
            // neighbouring week.
            list.push_back({{"week", i + 1},
                            {"began", w.began.ToString()},
                            {"ended", w.ended.ToString()},
                            {"monday", span.monday.ToString().substr(0, 10)},
                            {"sunday", span.sunday.ToString().substr(0, 10)},
                            {"stars", w.starsGiven},
                            {"slots", w.Slots()},
                            {"goal", w.goalAmount},
                            {"reward", w.goalReward},
                            {"reached", w.goalReached}});
        }
        PrintJson(list);
        return 0;
    }
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        const auto& w = weeks[i];
        // A goal of 0 means that none was set: the line says "no goal" and ends in "-", and
        // goalReached is not looked at. With a goal of 15, not met, the last two fields are "goal
        // 15" and "not reached".
        const std::string goal = w.goalAmount > 0 ? fmt::format("goal {0}", w.goalAmount) : "no goal";
        std::cout << fmt::format("{0}\t{1}\t{2} of {3} stars\t{4}\t{5}\n", i + 1,
                                 WeekArchive::Label(WeekArchive::SpanOf(w), true), w.starsGiven, w.Slots(), goal,
                                 w.goalAmount == 0 ? "-"
                                 : w.goalReached   ? "reached"
                                                   : "not reached");
    }
    return 0;
}

// A file of its own for the page that goes to standard output, removed when done.
fs::path TemporaryPdf() {
    std::random_device rd;
    // This makes up a name and creates no file. The process id and a random number keep the names
    // of runs at the same time apart; PrintChart removes the file after copying it.
    return fs::temp_directory_path() / fmt::format("larkspur-data-{0}-{1:x}.pdf", ::getpid(), rd());
}

int PrintChart(const Invocation& in) {
    using Larkspur::Print::ChartPrint;
    const std::string& profileId = in.operands[0];
    // An empty string stands for no -o and is passed on to ChartPrint::Write as it is. The path
    // that was really written is then taken from that call's result.
    std::string output = in.Value("-o").value_or("");
    std::optional<long> week;
    const bool blank = in.Has("--blank");
    if (const auto v = in.Value("--week")) {
        char* end = nullptr;
        const long n = std::strtol(v->c_str(), &end, 10);
        // After strtol, end must stand on the closing zero byte, so "3x" is refused. An empty
        // value would pass that test and has its own; 0 and negative numbers fail n < 1. A number
        // too large for a long becomes the largest long and is caught later by the comparison with
        // the number of weeks.
        if (v->empty() || *end != '\0' || n < 1) {
            std::cerr << "larkspur-data: --week needs the number of a week as history lists it\n";
            return DataTool::kUsage;
        }
        week = n;
    }
    if (blank && week) {
        std::cerr << "larkspur-data: --week and --blank exclude each other\n";
        return DataTool::kUsage;
    }
    // The options are settled before the home is touched. A wrong command line gives status 2
    // whether or not the home exists or is in use.
    if (!HomeIsThere()) return DataTool::kFailed;
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    const auto chart = LoadChart(profileId);
    if (!chart) return 1;
    const auto today = Engine::LocalDateTime::Now();
    Larkspur::Print::PrintableChart page;
    if (week) {
        const auto& weeks = chart->history.weeks;
        // The option's check made sure of 1 or more, so the cast cannot wrap and week - 1 is a
        // valid index once this test has passed. With 4 past weeks, 4 picks index 3 and 5 is
        // refused; with no past weeks every number is.
        if (static_cast<std::size_t>(*week) > weeks.size()) {
            std::cerr << fmt::format("The chart has {0} past weeks; there is no week {1}\n", weeks.size(), *week);
            return 1;
        }
        page = ChartPrint::PastWeek(chart->record, weeks[static_cast<std::size_t>(*week - 1)]);
    } else if (blank) {
        page = ChartPrint::Blank(chart->record, today);
    } else {
        page = ChartPrint::ThisWeek(chart->record, today);
    }
    LogToStderr log;
    // "-o -": the page on standard output, written whole to a file of its own first.
    const bool toStdout = output == "-";
    if (toStdout) output = TemporaryPdf().string();
    // With "-o -" nothing has reached standard output yet, so a page that fails to write leaves it
    // empty and not half filled.
    const auto file = ChartPrint::Write(page, output);
    if (!file) {
        std::cerr << "Could not print the chart: " << file.reason() << '\n';
        return 1;
    }
    if (toStdout) {
        std::ifstream pdf(*file, std::ios::binary);
        // Inserting a stream buffer that yields no characters sets the failure bit, so a file that
        // is empty or does not open ends in status 1. The flush below makes a full disk or a
        // closed pipe show in the stream's state before it is tested, and the temporary file is
        // removed in either case.
        std::cout << pdf.rdbuf();
        std::cout.flush();
        std::error_code ec;
        fs::remove(*file, ec);
        return std::cout ? 0 : 1;
    }
    std::cout << file->string() << '\n';
    return 0;
}

// The app password: from a terminal after a prompt, without echo; else the first line of
// standard input (a script's pipe).
std::optional<std::string> ReadPassword(const std::string& prompt) {
    std::string password;
    if (::isatty(STDIN_FILENO) != 1) {
        // Reading from a pipe shows no prompt. Input that ends before any character gives no
        // password, while an empty first line counts as a password of length zero.
        if (!std::getline(std::cin, password)) return std::nullopt;
        return password;
    }
    // The echo goes off before the prompt shows, and what was typed ahead is kept: a password
    // typed as soon as the prompt appears is neither shown nor lost.
    termios saved{};
    // Both changes to the terminal depend on this success. Without it, saved would still be all
    // zeros and restoring it would spoil the terminal's settings.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // With echo off, the Enter key would leave the cursor behind the prompt. ECHONL still
        // echoes that line break, so the next output starts on a line of its own.
        silent.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    // The prompt goes to standard error, which keeps it out of a redirected standard output. It
    // has no line break at its end.
    std::cerr << prompt << std::flush;
    const bool got = static_cast<bool>(std::getline(std::cin, password));
    // The settings are restored before the result is looked at, so the end of input leaves the
    // terminal echoing again too.
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (!got) return std::nullopt;
    return password;
}

int SyncConnect(const Invocation& in) {
    using Larkspur::Sync::SyncAccount;
    // The table allows sync from 0 to 3 operands because its forms share one entry, so the two
    // that connecting needs are counted here. The third, the folder, keeps the account's default
    // when it is not given.
    if (in.operands.size() < 2) {
        std::cerr << "larkspur-data: sync --connect needs a value\n";
        return DataTool::kUsage;
    }
    SyncAccount account;
    account.server = in.operands[0];
    account.user = in.operands[1];
    if (in.operands.size() > 2) account.folder = in.operands[2];
    if (auto why = SyncAccount::CheckServer(account.server)) {
        std::cerr << *why << '\n';
        return 2;
    }
    if (const auto fp = in.Value("--trust-fingerprint")) {
        // The stored form is the normalized one, not the text as typed. No result means that the
        // text is not a fingerprint, and the command stops before anything is saved.
        const auto normal = SyncAccount::NormalFingerprint(*fp);
        if (!normal) {
            std::cerr << "larkspur-data: not a SHA-256 fingerprint: " << Printable(*fp) << '\n';
            return DataTool::kUsage;
        }
        account.trustedCertificate = *normal;
    }
    account.caFile = in.Value("--ca-file").value_or("");
    // The password is asked for last, after the server and the fingerprint have been accepted, so
    // nobody types it for a command that is then refused.
    const auto password = ReadPassword(
        fmt::format("App password for {0} at {1}: ", Printable(account.user), Printable(account.server)));
    if (!password) {
        std::cerr << "larkspur-data: no password was given\n";
        return 1;
    }
    account.password = *password;
    if (const Engine::Result<void> saved = SyncAccount::Save(Engine::Paths::Home(), account, true); !saved) {
        std::cerr << "The account could not be saved: " << saved.reason() << '\n';
        return 1;
    }
    std::cout << "connected to " << account.server << " folder " << account.folder << '\n';
    return 0;
}

const char* OutcomeName(Larkspur::Sync::SyncReport::Outcome outcome) {
    using Outcome = Larkspur::Sync::SyncReport::Outcome;
    // Whatever is neither Synced nor Offline is called refused, and that would include an outcome
    // added to the enum later.
    return outcome == Outcome::Synced ? "synced" : outcome == Outcome::Offline ? "offline" : "refused";
}

// One line per thing that moved, then how it ended: "synced at TIME", or the outcome and the
// reason ("offline: will sync when the server answers").
void PrintReport(const Larkspur::Sync::SyncReport& report) {
    using Outcome = Larkspur::Sync::SyncReport::Outcome;
    // The lines are printed whatever the outcome, since a sync can have moved something before it
    // stopped.
    for (const auto& line : report.Lines()) std::cout << line << '\n';
    if (report.outcome == Outcome::Synced) {
        std::cout << "synced at " << IsoUtc(report.finishedAt) << '\n';
        return;
    }
    std::string reason = report.message;
    // If the message already begins with this word, ignoring case, it is cut off there. For
    // "Offline: will sync", the word has 7 letters, positions 7 and 8 hold ": ", and the text from
    // position 9 remains, giving "offline: will sync". The size test guarantees at least 9
    // characters, which keeps the comparison and the cut within the message. Just the message is
    // lowered, as the outcome's names are lower case.
    const std::string outcome = OutcomeName(report.outcome);
    // The parent's words may begin with the outcome already ("Offline: ...").
    if (reason.size() > outcome.size() + 1 && reason.compare(outcome.size(), 2, ": ") == 0 &&
        std::equal(outcome.begin(), outcome.end(), reason.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        reason = reason.substr(outcome.size() + 2);
    std::cout << outcome << ": " << reason << '\n';
    // A synced report has returned above, so the certificate is shown just for one that ended
    // otherwise and carries a fingerprint. The printed command can be run as it stands, and
    // SyncOnce handles it.
    if (!report.certificate.empty())
        std::cout << "the server's certificate: SHA-256 " << report.certificate
                  << "\nif it is your own server's, trust it: larkspur-data sync --trust-fingerprint "
                  << report.certificate << '\n';
}

Json ReportJson(const Larkspur::Sync::SyncReport& report) {
    Json j = Json::parse(report.ToJson());
    // As Show does with lastUpdated, the report is read back from its own text and one field is
    // replaced by an ISO 8601 time.
    j["finishedAt"] = IsoUtc(report.finishedAt);
    return j;
}

// This reads the report that the last sync left in the home's sync directory and contacts no
// server. The exit status is 0 whatever that report says, also for a home never synced; a script
// has to look at the outcome itself.
int SyncStatus(const Invocation& in) {
    const auto report = Larkspur::Sync::SyncEngine::LastReport(
        Larkspur::Sync::SyncAccount::SyncDir(Engine::Paths::Home()));
    if (in.Has("--json")) {
        PrintJson(report ? ReportJson(*report) : Json{{"outcome", "never"}});
        return 0;
    }
    if (!report) {
        std::cout << "never synced\n";
        return 0;
    }
    PrintReport(*report);
    return 0;
}

int SyncOnce(const std::optional<std::string>& trustFingerprint) {
    using namespace Larkspur::Sync;
    const fs::path home = Engine::Paths::Home();
    auto account = SyncAccount::Load(home);
    // Status 2 and not 1, because what is needed is a different command line, which the message
    // names.
    if (!account || !account->Configured()) {
        std::cerr << "This home is not connected to a server: larkspur-data sync --connect SERVER USER\n";
        return 2;
    }
    // The account was read back from disk, so its server passes the same check as when it was
    // connected.
    if (auto why = SyncAccount::CheckServer(account->server)) {
        std::cerr << *why << '\n';
        return 2;
    }
    // The option is checked before the lock is taken and stored after it. Empty here means that no
    // fingerprint was given; a bad one has already returned.
    std::optional<std::string> trusted;
    if (trustFingerprint) {
        trusted = SyncAccount::NormalFingerprint(*trustFingerprint);
        if (!trusted) {
            std::cerr << "larkspur-data: not a SHA-256 fingerprint: " << Printable(*trustFingerprint) << '\n';
            return DataTool::kUsage;
        }
    }
    // The sync writes the home's records: it holds the home as the app does.
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    // Saving waits until the home is held. If the app has it, the command has ended with status 3
    // by now and the stored certificate is unchanged.
    if (trusted) {
        // Kept with the account: the next syncs take this certificate too, and no other.
        account->trustedCertificate = *trusted;
        if (const Engine::Result<void> saved = SyncAccount::Save(home, *account, false); !saved) {
            std::cerr << "The account could not be saved: " << saved.reason() << '\n';
            return 1;
        }
    }
    LogToStderr log;
    // The handler, the local records and the client are declared before the engine that is given
    // them, so they are destroyed after it. The engine gets its way of waiting as a function of
    // milliseconds; here it is a real sleep.
    FileDataHandler handler = MakeHandler();
    FileLocalRecords local(handler);
    CurlDavClient client(*account);
    SyncEngine engine(SyncAccount::SyncDir(home), client, local,
                      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    const SyncReport report = engine.Run();
    log.Flush();
    // Beside the result, not in it: what the sync cost the server.
    std::cerr << "larkspur-data: " << client.requests << (client.requests == 1 ? " request" : " requests")
              << " to the server\n";
    PrintReport(report);
    // Offline and refused both give 1; the printed line tells them apart.
    return report.outcome == SyncReport::Outcome::Synced ? 0 : 1;
}

// sync, sync --status, sync --connect SERVER USER [FOLDER].
int Sync(const Invocation& in) {
    const bool status = in.Has("--status"), connect = in.Has("--connect");
    if (status && connect) {
        std::cerr << "larkspur-data: --status and --connect exclude each other\n";
        return DataTool::kUsage;
    }
    // Connecting branches off first because it alone takes operands and --ca-file. The checks
    // below hold for the other two forms, and the home's existence is asked for them alone.
    if (connect) return SyncConnect(in);
    if (in.Value("--ca-file")) {
        std::cerr << "larkspur-data: --ca-file goes with sync --connect\n";
        return DataTool::kUsage;
    }
    // The parser's limits let up to 3 operands through for --connect, so a stray word, as in "sync
    // now", has to be refused here.
    if (!in.operands.empty()) {
        std::cerr << "larkspur-data: unknown argument: " << in.operands[0] << '\n';
        return DataTool::kUsage;
    }
    if (in.Has("--json") && !status) {
        std::cerr << "larkspur-data: --json goes with sync --status\n";
        return DataTool::kUsage;
    }
    if (!HomeIsThere()) return DataTool::kFailed;
    if (status && in.Value("--trust-fingerprint")) {
        std::cerr << "larkspur-data: --status and --trust-fingerprint exclude each other\n";
        return DataTool::kUsage;
    }
    // Without --trust-fingerprint, Value() gives an empty optional, and SyncOnce goes on with the
    // certificate the account already has.
    return status ? SyncStatus(in) : SyncOnce(in.Value("--trust-fingerprint"));
}

int Print(const Invocation& in) {
#ifdef LARKSPUR_HAVE_PRINT
    // The PDF writer is plugged in from here, so the chart code does not depend on the print
    // library in builds without it. It has to be set before PrintChart reaches ChartPrint::Write.
    Larkspur::Print::ChartPrint::writer = Larkspur::Print::ChartPdf::Write;
#endif
    return PrintChart(in);
}

// The whole home as one file, the same archive as Settings' "Export the home" in the app and
// in the browser; - writes it to standard output.
int ExportHome(const Invocation& in) {
    if (!HomeIsThere()) return DataTool::kFailed;
    // The archive is built whole in memory before any byte is written, so a failed export leaves
    // both the named file and standard output untouched.
    const Engine::Result<std::string> archive = Larkspur::DataPersistence::HomeArchive::Export();
    if (!archive) {
        std::cerr << "larkspur-data: cannot export the home: " << Printable(archive.reason()) << '\n';
        return DataTool::kFailed;
    }
    const std::string& file = in.operands[0];
    // With "-" the bytes of the archive are the whole output: no path is printed, as it would end
    // up inside the archive. The flush makes a failed write show in the exit status.
    if (file == "-") {
        std::cout << *archive;
        return std::cout.flush() ? DataTool::kDone : DataTool::kFailed;
    }
    if (const Engine::Result<void> written = Engine::AtomicFile::Write(file, *archive); !written) {
        std::cerr << "larkspur-data: cannot write " << Printable(file) << ": " << written.reason() << '\n';
        return DataTool::kFailed;
    }
    std::cout << Printable(fs::absolute(file).string()) << '\n';
    return DataTool::kDone;
}

// Replaces the home by an archive (- reads standard input), holding the home as the app does. The
// archive is checked whole first: a damaged or foreign file changes nothing. A home that is not
// there yet is made (a family's charts brought to a new computer).
int ImportHome(const Invocation& in) {
    const std::string& file = in.operands[0];
    std::string bytes;
    if (file == "-") {
        // Stream buffer iterators take each byte as it is. Formatted reading would skip whitespace
        // and damage the archive.
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        // The limit is one byte above the largest archive, so a file of exactly the greatest size
        // stays within it.
        Engine::Result<std::optional<std::string>> read = Engine::AtomicFile::ReadIfThere(
            file, Larkspur::DataPersistence::HomeArchive::kMaxArchiveSize + 1);
        // There are two ways to have no bytes: the read failed, and its reason is added, or no
        // such file is there, and the message ends after the name.
        if (!read || !*read) {
            std::cerr << "larkspur-data: cannot read " << Printable(file) << (read ? "" : ": " + read.reason()) << '\n';
            return DataTool::kFailed;
        }
        bytes = *std::move(read).value();
    }
    std::error_code ec;
    // The home is made after the archive has been read, so a mistyped file name leaves no empty
    // home behind. It also has to exist before TakeHome(), which takes no lock for a directory
    // that is missing.
    if (!fs::is_directory(Engine::Paths::Home(), ec)) {
        fs::create_directories(Engine::Paths::Home(), ec);
        // The error code is tested and not the return value, which is also false when the
        // directory already exists.
        if (ec) {
            std::cerr << "larkspur-data: cannot make the home " << Printable(Engine::Paths::Home().string()) << ": "
                      << ec.message() << '\n';
            return DataTool::kFailed;
        }
        std::cerr << "larkspur-data: made the home " << Printable(Engine::Paths::Home().string()) << '\n';
    }
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    LogToStderr log;
    const Engine::Result<void> imported = Larkspur::DataPersistence::HomeArchive::Import(bytes);
    log.Flush();
    if (!imported) {
        std::cerr << "larkspur-data: " << imported.reason() << " Nothing was changed.\n";
        return DataTool::kFailed;
    }
    std::cout << "imported " << Printable(file) << '\n';
    return DataTool::kDone;
}

// The table copies this entry into each command that offers --json, so the help text is kept in
// one place. It has to be initialized before Commands() is first called, which rules out calling
// that from another static initializer.
const DataTool::Option kJson{"--json", "", "one JSON document in place of the lines, times in ISO 8601"};

}  // namespace

// The tool's commands. A new command is one more entry: its forms, help, options and function.
const std::vector<DataTool::Command>& DataTool::Commands() {
    // The table is built on the first call and lives until the program ends, so references to its
    // entries stay valid. The entries are filled by position: name, forms, details, options, least
    // and greatest operand count, whether the operand is a chart, function. A field added to the
    // middle of Command shifts the values after it in every entry here.
    static const std::vector<Command> commands = {
        {"where",
         {{"where", "the home, the persistent data directory and the save file name"}},
         "Prints home=, data= and file= lines: where the app keeps this home's data.\n",
         {},
         0,
         0,
         false,
         Where},
        {"list",
         {{"list [--json]", "one line per profile: id, name, last saved, chart rows, catalogue tasks"}},
         "One line per profile, in the order the app lists them, the fields separated by tabs:\n"
         "id, name, last saved (local time), rows of the chart, tasks of the catalogue.\n",
         {kJson},
         0,
         0,
         false,
         List},
        {"show",
         {{"show ID [--json]", "the profile's record as the app loads it (a damaged file is rolled back)"}},
         "Prints the profile's record as the app loads it; a damaged save file is rolled back\n"
         "from its backup first. With --json, lastUpdated is an ISO 8601 time.\n",
         {kJson},
         1,
         1,
         true,
         Show},
        {"check",
         {{"check [--json]", "reads every save file and backup without changing anything"}},
         "Reads every save file and backup without changing anything; one line per file that\n"
         "does not read (path, reason). Exit status 1 when there is any.\n",
         {kJson},
         0,
         0,
         false,
         Check},
        {"history",
         {{"history ID [--json]", "one line per past week of the chart: number, dates, stars, goal, reached"}},
         "One line per past week of the chart, oldest first: number, dates, stars of the slots,\n"
         "goal, reached.\n",
         {kJson},
         1,
         1,
         true,
         History},
        {"print",
         {{"print ID [--week N | --blank] [-o FILE]",
           "writes the chart as a PDF: this week, past week N of its history, or a blank one for the "
           "coming week (into the documents folder unless -o; - for standard output)"}},
         "Writes the chart as a PDF: this week, past week N of its history, or a blank one for\n"
         "the coming week, into the documents folder unless -o names the file (- for standard\n"
         "output); prints the file's path.\n",
         {{"--week", "N", "past week N, as history numbers it"},
          {"--blank", "", "a blank chart for the coming week"},
          {"-o", "FILE", "the file to write (- for standard output)"}},
         1,
         1,
         true,
         Print},
        {"export",
         {{"export FILE", "writes the whole home (charts, past weeks, settings) as one file; - for standard output"}},
         "Writes the whole home as one file: every chart and its past weeks, the task catalogue\n"
         "and the settings, the same file as Settings' \"Export the home\" in the app and in the\n"
         "browser. - writes it to standard output. Prints the file's path.\n",
         {},
         1,
         1,
         false,
         ExportHome},
        {"import",
         {{"import FILE", "replaces the home by a file that export or the app made; - reads standard input"}},
         "Replaces the home's charts, past weeks, tasks and settings by those of a file made by\n"
         "export or by \"Export the home\" (in the app or in the browser). The file is checked\n"
         "whole first: a damaged file, or one that is not a Larkspur home, changes nothing (exit\n"
         "status 1). Holds the home as the app does: while the app has it open, nothing is\n"
         "changed (exit status 3). A home that does not exist yet is made.\n",
         {},
         1,
         1,
         false,
         ImportHome},
        {"sync",
         {{"sync", "one sync of the home with its WebDAV folder; prints what moved"},
          {"sync --trust-fingerprint SHA256",
           "trusts the server's own certificate of that fingerprint (and no other), then syncs"},
          {"sync --status [--json]", "the last sync's result"},
          {"sync --connect SERVER USER [FOLDER] [--trust-fingerprint SHA256] [--ca-file FILE]",
           "connects the home to a WebDAV folder (default Larkspur); the app password is asked for "
           "on a terminal, else read from standard input"}},
         "sync: one sync of the home with its WebDAV folder; one line per thing that moved, then\n"
         "\"synced at TIME\" or why not.\n"
         "sync --status: the last sync's result.\n"
         "sync --connect: connects the home to a WebDAV folder (default Larkspur); the app\n"
         "password is asked for on a terminal (not shown as it is typed), else read from the first\n"
         "line of standard input.\n"
         "A server whose certificate no authority this device knows has signed (a home server's own)\n"
         "is refused, and the sync prints the certificate's SHA-256 fingerprint: compare it with the\n"
         "server's (openssl x509 -noout -fingerprint -sha256 -in its certificate) and trust it with\n"
         "--trust-fingerprint; a certificate changed since is refused again. --ca-file checks the\n"
         "server's certificate against the authorities of a PEM file in place of the system's.\n",
         {{"--status", "", "the last sync's result"},
          {"--connect", "", "connect the home to SERVER as USER"},
          {"--trust-fingerprint", "SHA256", "trust the server's certificate of this SHA-256 fingerprint"},
          {"--ca-file", "FILE", "with --connect: the authorities to check the server's certificate against"},
          kJson},
         0,
         3,
         false,
         Sync},
    };
    return commands;
}

// The program's name is skipped, so a call without arguments passes an empty vector. The value
// returned by Main becomes the exit status of the process.
int main(int argc, char** argv) { return DataTool::Main(std::vector<std::string>(argv + 1, argv + argc)); }
