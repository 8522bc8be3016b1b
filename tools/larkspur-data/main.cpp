// larkspur-data: a family's save data from the command line, read through the app's own file
// store with the app's own settings, so it sees exactly what the app sees.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/chart/ChartPrint.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/persistence/WeekArchive.h"
#include "app/sync/FileLocalRecords.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "dav/CurlDavClient.h"
#include "engine/VersionLine.h"
#include "engine/device/LocalDateTime.h"
#include "engine/store/HomeLock.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"

#ifdef LARKSPUR_HAVE_PRINT
#include "print/ChartPdf.h"
#endif

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;

constexpr const char* kUsage =
    "usage: larkspur-data [--home DIR] COMMAND\n"
    "       larkspur-data --help | --version\n"
    "  where          the home, the persistent data directory and the save file name\n"
    "  list           one line per profile: id, name, last saved, chart rows, catalogue tasks\n"
    "  show ID        the profile's record as the app loads it (a damaged file is rolled back)\n"
    "  check          reads every save file and backup without changing anything\n"
    "  history ID     one line per past week of the chart: number, dates, stars, goal, reached\n"
    "  print ID [--week N | --blank] [-o FILE]\n"
    "                 writes the chart as a PDF: this week, past week N of its history, or a\n"
    "                 blank one for the coming week (into the documents folder unless -o)\n"
    "  sync           one sync of the home with its WebDAV folder; prints what moved\n"
    "  sync --status  the last sync's result\n"
    "  sync --connect SERVER USER [FOLDER]\n"
    "                 connects the home to a WebDAV folder (default Larkspur); the\n"
    "                 app password is read from standard input\n"
    "  --home DIR     the app's home (default: $LARKSPUR_HOME, else $XDG_DATA_HOME/larkspur)\n"
    "  --help, -h     print this help and exit\n"
    "  --version      print the version (and the commit built from) and exit\n"
    "list, show, history and print may roll a damaged save file back, so they wait for no app:\n"
    "while the app (or another command that writes) has the home, they stop with exit status 3.\n"
    "Ids, names and paths are printed with control characters escaped.\n";

// The file store reports through the log; the tool passes those lines on to stderr.
class LogToStderr {
public:
    LogToStderr() { Log::SetConsole(false); }
    ~LogToStderr() { Flush(); }
    void Flush() {
        for (const auto& e : capture_.Entries())
            std::cerr << '[' << Engine::LogLevelName(e.level) << "] " << e.message << '\n';  // escaped where logged
        capture_.Clear();
    }

private:
    Log::Capture capture_;
};

FileDataHandler MakeHandler() {
    return FileDataHandler(Engine::Paths::PersistentDataPath(), std::string(PersistenceConfig::kSaveFileName),
                           PersistenceConfig::kUseEncryption);
}

using Engine::Printable;

int Where() {
    std::cout << "home=" << Printable(Engine::Paths::Home().string()) << '\n'
              << "data=" << Printable(Engine::Paths::PersistentDataPath().string()) << '\n'
              << "file=" << PersistenceConfig::kSaveFileName << '\n';
    return 0;
}

// Commands that may write (a rollback rewrites a save file) hold the home as the app does. A home
// that is not there has nothing to write.
struct WriteAccess {
    Engine::HomeLock lock;
    int refusal = 0;  // the exit status when the home cannot be had
};

WriteAccess TakeHome() {
    WriteAccess access;
    std::error_code ec;
    if (!fs::is_directory(Engine::Paths::Home(), ec)) return access;
    auto result = Engine::HomeLock::Acquire(Engine::Paths::Home());
    if (!result.lock.held()) {
        std::cerr << "larkspur-data: " << result.error << '\n';
        access.refusal = result.busy ? 3 : 1;
        return access;
    }
    access.lock = std::move(result.lock);
    return access;
}

int List() {
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const auto profiles = handler.LoadAllProfiles();
    log.Flush();
    for (const auto& [id, data] : profiles) {
        std::cout << fmt::format("{0}\t{1}\t{2}\t{3}\t{4}\n", Printable(id), Printable(data.profileName),
                                 PackedDate::Format(data.lastUpdated),
                                 data.addedTasksList ? data.addedTasksList->size() : 0,
                                 data.createdTasksList ? data.createdTasksList->size() : 0);
    }
    return 0;
}

int Show(const std::string& profileId) {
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
    std::cout << Engine::RecordSerializer::ToJson(*data) << '\n';
    return 0;
}

int Check() {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const fs::path root = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (!fs::is_directory(rootStatus)) {
        if (fs::exists(rootStatus)) {
            std::cout << Printable(root.string()) << '\t'
                      << (fs::is_symlink(rootStatus) ? "a symbolic link, not followed" : "not a directory") << '\n';
            return 1;
        }
        return 0;  // nothing saved yet
    }
    int bad = 0;
    auto report = [&](const fs::path& file, const std::string& why) {
        std::string reason = why;
        for (char& c : reason)
            if (c == '\n' || c == '\t') c = ' ';
        std::cout << Printable(file.string()) << '\t' << Printable(reason) << '\n';
        ++bad;
    };
    // The entry's own type, links not followed.
    auto present = [&](const fs::path& file) { return fs::exists(fs::symlink_status(file, ec)); };
    try {
        for (const auto& entry : fs::directory_iterator(root)) {
            std::error_code typeError;
            if (entry.is_symlink(typeError)) {
                if (fs::is_directory(entry.status(typeError))) report(entry.path(), "a symbolic link, not followed");
                continue;
            }
            if (!entry.is_directory(typeError)) continue;
            const std::string id = entry.path().filename().string();
            const fs::path saveFile = entry.path() / PersistenceConfig::kSaveFileName;
            const fs::path backup = fs::path(saveFile.string() + ".bak");
            if (!present(saveFile) && !present(backup)) continue;  // not a profile
            if (id == FileDataHandler::kDeletingName) continue;    // a deletion cut short: removed by the next one
            if (!FileDataHandler::IsValidProfileId(id)) {
                report(entry.path(), "the name is not a profile id; the app skips this directory");
                continue;
            }
            for (const fs::path& file : {saveFile, backup}) {
                if (!present(file)) {
                    report(file, "missing");
                    continue;
                }
                try {
                    if (!handler.ReadFile(file)) report(file, "empty");
                } catch (const std::exception& ex) {
                    report(file, ex.what());
                }
            }
        }
    } catch (const std::exception& ex) {
        report(root, ex.what());
    }
    return bad == 0 ? 0 : 1;
}

// A chart's record and its past weeks, as the app would load them.
struct ChartAndWeeks {
    Larkspur::DataPersistence::AppData record;
    Larkspur::DataPersistence::WeekHistory history;
};

std::optional<ChartAndWeeks> LoadChart(const std::string& profileId) {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    auto data = handler.Load(profileId, true);
    if (!data || profileId == "manage") {
        log.Flush();
        std::cerr << "No chart could be loaded for profile: " << Printable(profileId) << '\n';
        return std::nullopt;
    }
    ChartAndWeeks out{std::move(*data), {}};
    out.history = Larkspur::DataPersistence::WeekArchive(handler.ProfileDirectory(profileId)).Load();
    return out;
}

int History(const std::string& profileId) {
    using Larkspur::DataPersistence::WeekArchive;
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    const auto chart = LoadChart(profileId);
    if (!chart) return 1;
    const auto& weeks = chart->history.weeks;
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        const auto& w = weeks[i];
        const std::string goal = w.goalAmount > 0 ? fmt::format("goal {0}", w.goalAmount) : "no goal";
        std::cout << fmt::format("{0}\t{1}\t{2} of {3} stars\t{4}\t{5}\n", i + 1,
                                 WeekArchive::Label(WeekArchive::SpanOf(w), true), w.starsGiven, w.Slots(), goal,
                                 w.goalAmount == 0 ? "-"
                                 : w.goalReached   ? "reached"
                                                   : "not reached");
    }
    return 0;
}

int PrintChart(const std::vector<std::string>& args) {
    using Larkspur::Print::ChartPrint;
    std::string profileId, output;
    std::optional<long> week;
    bool blank = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--blank") blank = true;
        else if ((a == "--week" || a == "-o") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "-o") {
                output = v;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 1) {
                std::cerr << "larkspur-data: --week needs the number of a week as history lists it\n";
                return 2;
            }
            week = n;
        } else if (profileId.empty() && a.rfind('-', 0) != 0) profileId = a;
        else {
            std::cerr << "larkspur-data: "
                      << (a == "--week" || a == "-o" ? a + " needs a value" : "unknown argument: " + a) << '\n'
                      << kUsage;
            return 2;
        }
    }
    if (profileId.empty() || (blank && week)) {
        std::cerr << "larkspur-data: "
                  << (profileId.empty() ? "print needs a value" : "--week and --blank exclude each other") << '\n'
                  << kUsage;
        return 2;
    }
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    const auto chart = LoadChart(profileId);
    if (!chart) return 1;
    const auto today = Engine::LocalDateTime::Now();
    Larkspur::Print::PrintableChart page;
    if (week) {
        const auto& weeks = chart->history.weeks;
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
    std::string error;
    LogToStderr log;
    const auto file = ChartPrint::Write(page, error, output);
    if (!file) {
        std::cerr << "Could not print the chart: " << error << '\n';
        return 1;
    }
    std::cout << file->string() << '\n';
    return 0;
}

int SyncConnect(const std::vector<std::string>& rest) {
    using Larkspur::Sync::SyncAccount;
    SyncAccount account;
    account.server = rest[2];
    account.user = rest[3];
    if (rest.size() > 4) account.folder = rest[4];
    if (auto why = SyncAccount::CheckServer(account.server)) {
        std::cerr << *why << '\n';
        return 2;
    }
    std::getline(std::cin, account.password);
    try {
        SyncAccount::Save(Engine::Paths::Home(), account, true);
    } catch (const std::exception& ex) {
        std::cerr << "The account could not be saved: " << ex.what() << '\n';
        return 1;
    }
    std::cout << "connected to " << account.server << " folder " << account.folder << '\n';
    return 0;
}

void PrintReport(const Larkspur::Sync::SyncReport& report) {
    using Outcome = Larkspur::Sync::SyncReport::Outcome;
    for (const auto& line : report.Lines()) std::cout << line << '\n';
    if (report.outcome == Outcome::Synced) {
        std::cout << "synced at " << report.finishedAt << '\n';
    } else {
        std::cout << (report.outcome == Outcome::Offline ? "offline: " : "refused: ") << report.message << '\n';
    }
}

int SyncStatus() {
    const auto report = Larkspur::Sync::SyncEngine::LastReport(
        Larkspur::Sync::SyncAccount::SyncDir(Engine::Paths::Home()));
    if (!report) {
        std::cout << "never synced\n";
        return 0;
    }
    PrintReport(*report);
    return 0;
}

int Sync() {
    using namespace Larkspur::Sync;
    const fs::path home = Engine::Paths::Home();
    const auto account = SyncAccount::Load(home);
    if (!account || !account->Configured()) {
        std::cerr << "This home is not connected to a server: larkspur-data sync --connect SERVER USER\n";
        return 2;
    }
    if (auto why = SyncAccount::CheckServer(account->server)) {
        std::cerr << *why << '\n';
        return 2;
    }
    // The sync writes the home's records: it holds the home as the app does.
    const WriteAccess access = TakeHome();
    if (access.refusal) return access.refusal;
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    FileLocalRecords local(handler);
    CurlDavClient client(*account);
    SyncEngine engine(SyncAccount::SyncDir(home), client, local,
                      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    const SyncReport report = engine.Run();
    log.Flush();
    PrintReport(report);
    std::cout << "requests " << client.requests << '\n';
    return report.outcome == SyncReport::Outcome::Synced ? 0 : 1;
}

// Names what is wrong with a command line that matched no command, as larkspur does.
std::string BadArguments(const std::vector<std::string>& rest) {
    static const std::vector<std::pair<std::string, std::size_t>> commands = {
        {"where", 0}, {"list", 0}, {"show", 1}, {"check", 0}, {"history", 1}, {"sync", 0}};
    if (rest.empty()) return "no command given";
    for (const auto& [name, operands] : commands) {
        if (rest[0] != name) continue;
        if (rest.size() - 1 < operands) return name + " needs a value";
        return "unknown argument: " + rest[operands + 1];
    }
    return "unknown argument: " + rest[0];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::optional<std::string> home = Engine::Paths::HomeArgument(args);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home") {
            ++i;
            continue;
        }
        if (args[i].rfind("--home=", 0) == 0) continue;
        rest.push_back(args[i]);
    }
    if (args.size() && args.back() == "--home" && !home) {
        std::cerr << "larkspur-data: --home needs a value\n" << kUsage;
        return 2;
    }
    Engine::Paths::SetHome(Engine::Paths::ResolveHome(home));

    if (rest.size() == 1 && rest[0] == "where") return Where();
    if (rest.size() == 1 && rest[0] == "list") return List();
    if (rest.size() == 2 && rest[0] == "show") return Show(rest[1]);
    if (rest.size() == 1 && rest[0] == "check") return Check();
    if (rest.size() == 2 && rest[0] == "history") return History(rest[1]);
    if (!rest.empty() && rest[0] == "print") {
#ifdef LARKSPUR_HAVE_PRINT
        Larkspur::Print::ChartPrint::writer = Larkspur::Print::ChartPdf::Write;
#endif
        return PrintChart(rest);
    }
    if (rest.size() == 1 && rest[0] == "sync") return Sync();
    if (rest.size() == 2 && rest[0] == "sync" && rest[1] == "--status") return SyncStatus();
    if ((rest.size() == 4 || rest.size() == 5) && rest[0] == "sync" && rest[1] == "--connect") return SyncConnect(rest);
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (rest.size() == 1 && rest[0] == "--version") {
        std::cout << Engine::VersionLine("larkspur-data");
        return 0;
    }
    std::cerr << "larkspur-data: " << BadArguments(rest) << '\n' << kUsage;
    return 2;
}
