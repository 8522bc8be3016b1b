// A start of the app as a person's or a script's: the log goes to its file only (standard output
// gets it too with --verbose), and the start maps only the libraries it uses: libcurl, SDL_mixer,
// Cairo and libnotify are loaded when sharing, the first sound, the first print or the first
// reminder shown on the desktop needs them, and SDL2, SDL_ttf and fontconfig when the window
// opens or text is first measured (never for --version).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/Spawn.h"
#include "support/TempHome.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kApp = std::string(LARKSPUR_BINARY_DIR) + "/larkspur";
const std::string kDataTool = std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data";
// What is loaded when first needed, never at the start.
const char* const kOnDemand[] = {"libcurl", "libSDL2_mixer", "libcairo", "libnotify"};
// ... and what is loaded once the run goes on past its arguments: the window's and the text's.
const char* const kAfterTheArguments[] = {"libSDL2-2.0", "libSDL2_ttf", "libfontconfig"};

using TestSupport::ReadBytes;

// Spawns the program with its standard output and error into files; returns its pid.
pid_t Spawn(std::vector<std::string> args, const fs::path& out, const fs::path& err) {
    TestSupport::SpawnOptions options;
    options.out = out;
    options.err = err;
    options.noInput = true;
    return TestSupport::Spawn(std::move(args), options);
}

int Wait(pid_t pid) { return TestSupport::WaitFor(pid); }

class QuietStart : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(script) << "wait 0.5\ntap Start/Splash/ContinuePanel\nwait 1.5\nquit\n"; }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), kApp);
        const pid_t pid = Spawn(args, out, err);
        return pid > 0 ? Wait(pid) : -1;
    }

    TestSupport::TempHome home;
    const fs::path appHome = home.path() / "app";
    const fs::path script = home.path() / "steps.lark";
    const fs::path out = home.path() / "out.txt";
    const fs::path err = home.path() / "err.txt";
    const fs::path log = appHome / "data" / "Player.log";
};

TEST_F(QuietStart, TheLogGoesToItsFileAndToStandardOutputOnlyWhenVerbose) {
    ASSERT_EQ(Run({"--headless", "--script", script.string(), "--home", appHome.string()}), 0) << ReadBytes(err);
    EXPECT_EQ(ReadBytes(out), "");
    EXPECT_EQ(ReadBytes(err), "");
    const std::string quietLog = ReadBytes(log);
    // The log's own lines, errors among them, as they always were.
    EXPECT_NE(quietLog.find("[info] Loading Scene 2\n"), std::string::npos) << quietLog;
    EXPECT_NE(quietLog.find("[error] Could not resolve all Firebase dependencies: UnavailableMissing\n"),
              std::string::npos);

    for (const char* flag : {"--verbose", "-v"}) {
        fs::remove_all(appHome);
        ASSERT_EQ(Run({"--headless", flag, "--script", script.string(), "--home", appHome.string()}), 0) << flag;
        const std::string shown = ReadBytes(out);
        EXPECT_NE(shown.find("[info] Loading Scene 2\n"), std::string::npos) << flag << ": " << shown;
        // The same lines on the terminal as in the file, there without the file's time stamps.
        std::string written;
        std::istringstream file(ReadBytes(log));
        for (std::string line; std::getline(file, line);) written += line.substr(line.find("] ") + 2) + '\n';
        EXPECT_EQ(written, shown) << flag;
        EXPECT_EQ(ReadBytes(err), "") << flag;
    }
}

// Every file under the home but the log, with its bytes and the moment it was last written.
std::map<std::string, std::pair<std::string, std::int64_t>> FilesOf(const fs::path& home) {
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file() || entry.path().filename() == "Player.log") continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue;
        files[fs::relative(entry.path(), home).string()] = {
            ReadBytes(entry.path()), std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
    }
    return files;
}

TEST_F(QuietStart, AStartAndQuitThatChangeNothingLeaveEveryFileOfTheHomeAsItWas) {
    const std::vector<std::string> args = {"--headless", "--script", script.string(), "--home", appHome.string()};
    ASSERT_EQ(Run(args), 0) << ReadBytes(err);
    const auto first = FilesOf(appHome);
    const fs::path manage = appHome / "data" / "manage" / "data.json";
    ASSERT_TRUE(first.contains("data/manage/data.json")) << "the first start keeps the parent's record";

    ASSERT_EQ(Run(args), 0) << ReadBytes(err);
    EXPECT_EQ(FilesOf(appHome), first);

    // The record as an older version wrote it: this version writes it again.
    const std::string older = std::regex_replace(ReadBytes(manage), std::regex(R"("appVersion": "[^"]*")"),
                                                 R"("appVersion": "0.0.1")");
    ASSERT_NE(older, ReadBytes(manage));
    std::ofstream(manage, std::ios::binary) << older;
    ASSERT_EQ(Run(args), 0) << ReadBytes(err);
    EXPECT_NE(ReadBytes(manage), older);
    EXPECT_EQ(ReadBytes(manage).find("0.0.1"), std::string::npos);
}

// The libraries the dynamic loader maps when the program starts (what ldd prints).
std::string LoadedAtStart(const std::string& program) {
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' 2>&1";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
        ::pclose(p);
    }
    return text;
}

TEST_F(QuietStart, TheProgramsStartWithoutWhatTheyLoadWhenFirstNeeded) {
    for (const std::string& program : {kApp, kDataTool}) {
        const std::string loaded = LoadedAtStart(program);
        ASSERT_NE(loaded.find("libc.so"), std::string::npos) << program << ":\n" << loaded;
        for (const char* library : kOnDemand)
            EXPECT_EQ(loaded.find(library), std::string::npos) << program << ": " << library;
        for (const char* library : kAfterTheArguments)
            EXPECT_EQ(loaded.find(library), std::string::npos) << program << ": " << library;
    }
    // The app running headless in real time, past its start: still none of them mapped.
    const pid_t app = Spawn({kApp, "--headless", "--home", appHome.string()}, out, err);
    ASSERT_GT(app, 0);
    // The app ends with the test, however the test ends.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{app};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadBytes(log).find("[info]") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the app did not start";
        ASSERT_EQ(::waitpid(app, nullptr, WNOHANG), 0) << "the app ended: " << ReadBytes(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string maps = ReadBytes("/proc/" + std::to_string(app) + "/maps");
    ::kill(app, SIGTERM);
    EXPECT_EQ(Wait(app), 0);
    ASSERT_NE(maps.find("libc.so"), std::string::npos);
    for (const char* library : kOnDemand) EXPECT_EQ(maps.find(library), std::string::npos) << library;
    EXPECT_EQ(ReadBytes(out), "");
    EXPECT_EQ(ReadBytes(err), "");
}

}  // namespace

#ifdef LARKSPUR_STAND_IN_DIR
namespace {

// With a library of the window's in place that is not the one built against (here SDL_ttf
// without its functions), the app still runs headless, its text measured by estimate, and a
// window start says why it has none.
TEST_F(QuietStart, WithoutTheWindowsLibrariesTheAppRunsHeadlessAndTheWindowSaysWhy) {
    TestSupport::SpawnOptions options;
    options.out = out;
    options.err = err;
    options.noInput = true;
    // A display named (none answers there), so that the window is tried.
    options.env = {std::string("LD_LIBRARY_PATH=") + LARKSPUR_STAND_IN_DIR, "DISPLAY=:65000"};
    const pid_t headless = TestSupport::Spawn(
        {kApp, "--headless", "--script", script.string(), "--home", appHome.string()}, options);
    ASSERT_GT(headless, 0);
    EXPECT_EQ(Wait(headless), 0) << ReadBytes(err);
    EXPECT_NE(ReadBytes(log).find("[warning] no fonts headless, text is measured by estimate: the window's libraries"),
              std::string::npos)
        << ReadBytes(log);

    // With a script: had the window opened after all, the run would end by itself.
    const pid_t window = TestSupport::Spawn({kApp, "--script", script.string(), "--home", appHome.string()}, options);
    ASSERT_GT(window, 0);
    EXPECT_EQ(Wait(window), 1);
    const std::string said = ReadBytes(err);
    EXPECT_NE(said.find("larkspur: the window's libraries ("), std::string::npos) << said;
    EXPECT_NE(said.find("are not available: it has no TTF_"), std::string::npos) << said;
    EXPECT_NE(said.find("; run with --headless"), std::string::npos) << said;
}

}  // namespace
#endif
