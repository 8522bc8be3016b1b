/*
 * Installs the desktop's handlers for saving a home, picking one to import and passing reminders
 * to the calendar, by filling static hooks of HomeArchive and ReminderCalendar. Export and
 * calendar both make the print folder and write through AtomicFile; export looks for an unused
 * dated name first. Import runs an external chooser as a child process, reads the path it prints
 * through a pipe, and gives the file's bytes to HomeArchive. Failures are logged, and import also
 * shows them as a warning if a WarningManager exists.
 */
#include "desktop/HomeFiles.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/info/InfoManager.h"
#include "app/info/WarningManager.h"
#include "app/notifications/ReminderCalendar.h"
#include "app/persistence/HomeArchive.h"
#include "app/print/ChartPrint.h"
#include "app/scenes/App.h"
#include "engine/core/Runtime.h"
#include "engine/device/Browser.h"
#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"

// POSIX leaves this declaration to the program; it gives the chooser the app's own environment,
// including the display it must open on.
extern char** environ;

namespace Desktop {

namespace fs = std::filesystem;
using Engine::Log;
using Larkspur::DataPersistence::HomeArchive;

namespace {

// "larkspur-home 2027-01-04.json" in the folder, or "... (2).json" and on when that is taken.
fs::path FreeName(const fs::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 127, 0 and 4 give 2027-01-04.
    const std::string day = fmt::format("{0:04}-{1:02}-{2:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::error_code ec;
    for (int n = 1;; ++n) {
        const fs::path file = folder / (n == 1 ? fmt::format("larkspur-home {0}.json", day)
                                               : fmt::format("larkspur-home {0} ({1}).json", day, n));
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name. Passing ec keeps the check from throwing.
        if (!fs::exists(fs::symlink_status(file, ec))) return file;
    }
}

// Returns true once the file is written, even when there is no InfoManager to show the message.
// The first argument is not used.
bool ExportToDocuments(const std::string&, const std::string& bytes) {
    fs::path file;
    try {
        const fs::path folder = Larkspur::Print::ChartPrint::PrintFolder();
        fs::create_directories(folder);
        file = FreeName(folder);
    } catch (const std::exception& ex) {
        // The file library's refusal to make the folder.
        Log::Warning("Could not export the home to " + Engine::Printable(file.string()) + ": " + ex.what());
        return false;
    }
    if (const Engine::Result<void> written = Engine::AtomicFile::Write(file, bytes); !written) {
        Log::Warning("Could not export the home to " + Engine::Printable(file.string()) + ": " + written.reason());
        return false;
    }
    Log::Info("Home exported to " + Engine::Printable(file.string()));
    if (auto* info = Larkspur::Info::InfoManager::Instance.get())
        info->DisplayInfo(Engine::TrF("The home was saved as {0}. Keep it, or take it to another device and "
                                      "use \"Import a home\" there.",
                                      file.string()),
                          Engine::Tr("Export the home"));
    return true;
}

// What a chooser answered: the chosen path, nothing (cancelled), or that it is not installed.
struct Choice {
    // False sends the caller on to the next chooser; true with no path means the user was asked
    // and chose nothing, so no second chooser may open.
    bool ran = false;
    std::optional<std::string> path;
};

// Starts args[0], looked up on PATH, and blocks until it exits. The arguments are taken by value
// because posix_spawnp wants writable char pointers; argv points into these strings, so args must
// not change once argv is filled.
Choice RunChooser(std::vector<std::string> args) {
    Choice choice;
    int fds[2];
    if (::pipe(fds) != 0) return choice;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in order: its output must be joined to the pipe's write end before
    // the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No shell: the arguments reach the chooser as they are.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent must close its write end before reading: while it holds one open, read would
    // never report the end of the output and the loop below would hang.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[1024];
        ssize_t n = 0;
        // The size is checked before each read, so out can reach at most 16383 + 1024 = 17407
        // bytes. A read interrupted by a signal is tried again; another error ends the reading
        // with what has arrived.
        while (out.size() < 16384 && (n = ::read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    // Nothing was started, so there is no child to wait for.
    if (rc != 0) return choice;
    int status = 0;
    // Collects the child's exit status so that it does not stay behind as a zombie; a signal
    // during the wait only repeats it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A shell's "not found" when the chooser is a script that cannot start its program.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return choice;
    choice.ran = true;
    // Only the first line counts: "/home/a/x.json\n" becomes "/home/a/x.json".
    if (const auto end = out.find('\n'); end != std::string::npos) out.resize(end);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) choice.path = out;
    return choice;
}

void ChooseAndImport() {
    const std::string title = Engine::Tr("Import a home");
    // The trailing slash makes the chooser open inside the folder instead of taking its last part
    // for a file name.
    const std::string start = Larkspur::Print::ChartPrint::PrintFolder().string() + "/";
    // The file chooser is modal: the app's window waits for it, as for any dialog of the desktop.
    Choice choice = RunChooser({"zenity", "--file-selection", "--title=" + title, "--filename=" + start,
                                "--file-filter=Larkspur home | *.json", "--file-filter=* | *"});
    // Reached only when zenity could not run; cancelling zenity leaves ran true and skips this.
    if (!choice.ran) choice = RunChooser({"kdialog", "--title", title, "--getopenfilename", start, "*.json"});
    if (!choice.ran) {
        Log::Warning("No file chooser (zenity or kdialog) to pick a home to import");
        if (auto* warnings = Larkspur::Info::WarningManager::Instance.get())
            warnings->DisplayWarning(Engine::Tr(
                "This desktop has no file chooser (zenity or kdialog). To import a home, close Larkspur and run: "
                "larkspur-data import FILE"));
        return;
    }
    if (!choice.path) return;  // cancelled
    const Engine::Result<std::optional<std::string>> bytes = Engine::AtomicFile::ReadIfThere(
        *choice.path, HomeArchive::kMaxArchiveSize + 1);
    // Two layers are checked: the result fails when reading fails, and its optional is empty when
    // there is no file. Both end the import before HomeArchive is called.
    if (!bytes || !*bytes) {
        Log::Warning("Import refused: cannot read " + Engine::Printable(*choice.path));
        if (auto* warnings = Larkspur::Info::WarningManager::Instance.get())
            warnings->DisplayWarning(Engine::TrF("{0} Nothing was changed.", Engine::Tr("The file cannot be read.")));
        return;
    }
    Log::Info("Importing " + Engine::Printable(*choice.path));
    HomeArchive::ImportChosen(**bytes);
}

// The reminders' calendar file: written beside the printed charts and opened with the desktop's
// handler for calendar files (its calendar), which takes the events in.
Engine::Result<std::string> HandToCalendar(const std::string& fileName, const std::string& text) {
    fs::path file;
    try {
        const fs::path folder = Larkspur::Print::ChartPrint::PrintFolder();
        fs::create_directories(folder);
        // Made absolute so that the handler finds the file whatever its working directory is. The
        // given name is used as it is, without the search for a free one that export does.
        file = fs::absolute(folder / fileName);
    } catch (const std::exception& ex) {
        // The file library's refusal to make the folder, said as it said it.
        return Engine::Result<std::string>::Failure(ex.what());
    }
    if (const Engine::Result<void> written = Engine::AtomicFile::Write(file, text); !written)
        return Engine::Result<std::string>::Failure(written.reason());
    Log::Info("Reminders written for the calendar to " + Engine::Printable(file.string()));
    // A failure to open is only logged: the file exists by then, so the caller still gets its
    // path.
    if (!Engine::Browser::OpenFile(file))
        Log::Warning("The reminders' calendar file is at " + Engine::Printable(file.string()) +
                     " but could not be opened");
    return file.string();
}

}  // namespace

// The hooks are static, so a later call replaces them. onImported keeps a plain pointer to the
// runtime, which must therefore outlive any import.
void UseDesktopHomeFiles(Engine::Runtime& runtime) {
    Larkspur::Notifications::ReminderCalendar::handOver = HandToCalendar;
    HomeArchive::saver = ExportToDocuments;
    HomeArchive::picker = ChooseAndImport;
    // A home imported: the app starts again on it, as after a reset.
    Engine::Runtime* app = &runtime;
    HomeArchive::onImported = [app] { app->LoadScene(Larkspur::Scenes::kStartScene); };
}

}  // namespace Desktop
