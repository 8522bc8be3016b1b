// The programs as a person starts them, process and all: the dynamic loader, the libraries each
// maps, the fonts, the home read. Timed side by side in one run: the app headless from its start
// to the chart list of a home with 100 charts (the splash, the list built, then quit),
// `larkspur --version` and `larkspur-data --version`, from the spawn to the exit. With
// LARKSPUR_BENCH_OTHER_BUILD set to another build's directory, its programs are timed in the same
// run beside these (before and after a change).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "app/persistence/AppData.h"
#include "app/persistence/PersistenceConfig.h"
#include "bench/BenchHome.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"
#include "engine/store/Settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::Tasks::Task;

constexpr const char* kPin = "1234";

using BenchSupport::WritePlain;

// A home of `charts` charts of 17 rows, the guide done, the parent's PIN set; and the script
// that takes the app from its start to the chart list and quits.
class StartHome {
public:
    explicit StartHome(int charts) {
        std::vector<Task> rows(17);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].taskId = fmt::format("task{0}", r);
            rows[r].taskName = fmt::format("Task number {0}", r);
            rows[r].mondayStar = r % 2 == 0;
        }
        home_.PutManage(kPin, rows);
        for (int i = 1; i <= charts; ++i) home_.Put(std::to_string(i), BenchSupport::BenchHome::Chart(i, rows));
        BenchSupport::BenchHome::FirstStartDone();
        script_ = path() / "to-the-list.lark";
        // The app starts on the chart list, locked for the child: no PIN on the way.
        WritePlain(script_,
                   "wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\nframes 2\n"
                   "expect ProfileCanvas/Page/ChartListView shown\nquit\n");
    }
    const fs::path& path() const { return home_.path(); }
    const fs::path& script() const { return script_; }

private:
    BenchSupport::BenchHome home_{"start"};
    fs::path script_;
};

// Spawns the program with the arguments, its output to /dev/null, and waits for it; the wall
// time from the spawn to its exit, or a negative time when it failed.
double RunProgram(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void Timed(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const double seconds = RunProgram(args);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

const StartHome& HomeOf100() {
    static const StartHome home(100);
    return home;
}

// The programs of this build, and those of another build to compare with when
// LARKSPUR_BENCH_OTHER_BUILD names its build directory (the same benchmarks again, "/other").
struct Programs {
    std::string app, dataTool;
};

void Register(const std::string& suffix, const Programs& p) {
    benchmark::RegisterBenchmark(
        ("AppStartToChartList" + suffix).c_str(),
        [p](benchmark::State& state) {
            const StartHome& home = HomeOf100();
            Timed(state, {p.app, "--headless", "--home", home.path().string(), "--script", home.script().string()});
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark(("AppVersion" + suffix).c_str(),
                                 [p](benchmark::State& state) {
                                     Timed(state, {p.app, "--version"});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RegisterBenchmark(("DataToolVersion" + suffix).c_str(),
                                 [p](benchmark::State& state) {
                                     Timed(state, {p.dataTool, "--version"});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
}

const bool registered = [] {
    Register("", {LARKSPUR_APP, LARKSPUR_DATA_TOOL});
    if (const char* other = std::getenv("LARKSPUR_BENCH_OTHER_BUILD"))
        Register("/other", {std::string(other) + "/larkspur", std::string(other) + "/tools/larkspur-data"});
    return true;
}();

}  // namespace
