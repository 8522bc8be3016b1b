// The app at scale: homes with 100, 1000 and 10,000 charts of 17 rows each (the argument). Each step of a parent's
// visit is timed beside its floor, the plain reads and writes of the same bytes: the main scene's load beside reading
// every profile file once, a star tap from the tap to the written file beside the save's writes, the chart's opening
// beside reading its file. The headless app's peak memory on that home is measured by running the app binary itself.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include "FloorIO.h"

#include "app/persistence/AppData.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/profiles/PopulateChildProfiles.h"
#include "app/scenes/App.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "bench/BenchHome.h"
#include "driver/ScriptRunner.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"
#include "engine/store/Settings.h"
#include "engine/ui/EventSystem.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::Tasks::Task;

constexpr int kChartCounts[] = {100, 1000, 10000};
constexpr const char* kPin = "1234";

std::vector<Task> DefaultTasks() {
    std::vector<Task> out;
    for (const auto& d : Larkspur::Tasks::GenerateDefaultTasks::kDefaultTasks) {
        Task t;
        t.taskId = std::string(d.taskId);
        t.taskName = std::string(d.taskName);
        t.taskColourId = std::string(d.taskColourId);
        t.taskIconId = d.taskIconId;
        t.isDefaultTask = true;
        t.isPremiumTask = d.isPremium;
        out.push_back(t);
    }
    return out;
}

using BenchSupport::WritePlain;

using BenchSupport::ReadWhole;
using BenchSupport::WriteDurably;

// The family's home: the manage record with the default catalogue and the parent's PIN, the
// given number of charts each holding the 17 default tasks with some stars, the first start's guide done. The
// files are written as the app writes them (save file and backup), without flushing, once.
class ScaleHome {
public:
    explicit ScaleHome(int charts) : charts_(charts) {
        home_.PutManage(kPin, DefaultTasks());
        for (int i = 1; i <= charts; ++i) {
            AppData chart = BenchSupport::BenchHome::Chart(i, DefaultTasks());
            chart.goalReward = "Trip to the park";
            for (std::size_t r = 0; r < chart.addedTasksList->size(); ++r) {
                Task& t = (*chart.addedTasksList)[r];
                t.mondayStar = (r + static_cast<std::size_t>(i)) % 2 == 0;
                t.wednesdayStar = r % 3 == 0;
            }
            home_.Put(chart.profileId, chart);
        }
        BenchSupport::BenchHome::FirstStartDone();
    }
    const fs::path& path() const { return home_.path(); }
    int charts() const { return charts_; }
    fs::path SaveFile(const std::string& id) const {
        return path() / "data" / id / std::string(Larkspur::DataPersistence::PersistenceConfig::kSaveFileName);
    }

private:
    BenchSupport::BenchHome home_{"scale"};
    int charts_;
};

// One home per size, made when first asked for and kept for the run.
ScaleHome& Home(int charts) {
    static std::map<int, std::unique_ptr<ScaleHome>> homes;
    auto& home = homes[charts];
    if (!home) home = std::make_unique<ScaleHome>(charts);
    Engine::Paths::SetHome(home->path());
    return *home;
}

void EachSize(benchmark::internal::Benchmark* b) {
    for (int n : kChartCounts) b->Arg(n);
}

struct QuietLog {
    QuietLog() { Engine::Log::SetConsole(false); }
};
const QuietLog quiet;

void Check(const Driver::Result& r) {
    if (!r.ok) throw std::runtime_error("the set-up script failed: " + r.message);
}

// The app as the binary starts it, on the home, past the splash and the parent's PIN, with the
// chart list built.
std::unique_ptr<Engine::Runtime> LaunchToChartList(int charts) {
    Home(charts);
    Engine::Settings::Reload();
    auto rt = std::make_unique<Engine::Runtime>();
    Larkspur::Scenes::App::Configure(*rt);
    Check(Driver::RunScript(*rt, fmt::format("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\n"
                                             "tap ProfileCanvas/Page/LockButton\n"
                                             "type Login/Panel/PinInput \"{0}\"\nframes 2\n",
                                             kPin)));
    return rt;
}

std::size_t ListedCharts(Engine::Runtime& rt) {
    auto lists = rt.FindObjectsOfType<Larkspur::Profiles::PopulateChildProfiles>();
    return lists.empty() ? 0 : static_cast<std::size_t>(lists.front()->ItemCount());
}

// The time a step took on the clock and on the processor (every thread of the process).
struct StepTime {
    double seconds = -1;  // negative when the step failed
    double cpuSeconds = 0;
};

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times a step from now: Stop() gives its wall and processor time.
class StepClock {
public:
    StepTime Stop(bool ok) const {
        if (!ok) return {};
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(),
                ProcessCpuSeconds() - cpu_};
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double cpu_ = ProcessCpuSeconds();
};

// Runs the step in a child process that has read nothing of the home yet (the file store keeps
// records it read for the life of a process), and sets the iteration's time to the one the step
// measured; the processor time of the step (all its threads) is the counter "cpu_ms". The step
// times only its own part: what it sets up before and tears down after is not the step.
template <typename Step>
void FirstInProcess(benchmark::State& state, Step step) {
    int fds[2];
    if (::pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const StepTime answer = step();
        if (::write(fds[1], &answer, sizeof answer) != sizeof answer) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    StepTime time;
    const bool got = ::read(fds[0], &time, sizeof time) == sizeof time;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!got || time.seconds < 0) {
        state.SkipWithError("the step failed in the child process");
        return;
    }
    state.SetIterationTime(time.seconds);
    auto& cpu = state.counters["cpu_ms"];
    cpu = benchmark::Counter(cpu.value + time.cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

// The main scene's load as the first in a process: from the request to its first frame (the
// app configured before, the runtime torn down after, neither timed).
void MainSceneLoadFirst(benchmark::State& state) {
    const int charts = static_cast<int>(state.range(0));
    Home(charts);
    for (auto _ : state) {
        FirstInProcess(state, [charts] {
            Engine::Settings::Reload();
            auto rt = std::make_unique<Engine::Runtime>();
            Larkspur::Scenes::App::Configure(*rt);
            const StepClock clock;
            rt->Start(Larkspur::Scenes::kMainScene);
            rt->Frame();
            const StepTime time = clock.Stop(ListedCharts(*rt) == static_cast<std::size_t>(charts));
            // Left for the process's exit, as the app itself leaves it.
            static_cast<void>(rt.release());
            return time;
        });
    }
}
BENCHMARK(MainSceneLoadFirst)->Apply(EachSize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the start of the app to its chart list (splash, the PIN typed), the first in a process.
void StartToChartList(benchmark::State& state) {
    const int charts = static_cast<int>(state.range(0));
    Home(charts);
    for (auto _ : state) {
        FirstInProcess(state, [charts] {
            const StepClock clock;
            auto rt = LaunchToChartList(charts);
            const StepTime time = clock.Stop(ListedCharts(*rt) == static_cast<std::size_t>(charts));
            static_cast<void>(rt.release());
            return time;
        });
    }
}
BENCHMARK(StartToChartList)->Apply(EachSize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the request to load the main scene to its first frame, when the chart list is built.
void MainSceneLoad(benchmark::State& state) {
    const int charts = static_cast<int>(state.range(0));
    Home(charts);
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Settings::Reload();
        auto rt = std::make_unique<Engine::Runtime>();
        Larkspur::Scenes::App::Configure(*rt);
        state.ResumeTiming();
        rt->Start(Larkspur::Scenes::kMainScene);
        rt->Frame();
        state.PauseTiming();
        if (ListedCharts(*rt) != static_cast<std::size_t>(charts))
            state.SkipWithError("the chart list does not hold every chart");
        rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MainSceneLoad)->Apply(EachSize)->Unit(benchmark::kMillisecond)->Iterations(10);

// List the data directory and read every profile's save file once.
void MainSceneLoadFloor(benchmark::State& state) {
    const std::string root = (Home(static_cast<int>(state.range(0))).path() / "data").string();
    std::string bytes;
    for (auto _ : state) {
        DIR* d = ::opendir(root.c_str());
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.' || std::string_view(e->d_name) == "Player.log") continue;
            ReadWhole((root + "/" + e->d_name + "/data.json").c_str(), bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
        ::closedir(d);
    }
}
BENCHMARK(MainSceneLoadFloor)->Apply(EachSize)->Unit(benchmark::kMillisecond);

// One frame of the chart list being scrolled by the wheel, beside an idle frame of the same list.
void ChartListScroll(benchmark::State& state) {
    auto rt = LaunchToChartList(static_cast<int>(state.range(0)));
    auto* events = Engine::EventSystem::Of(*rt);
    Engine::Object* view = rt->FindObject("ProfileCanvas/Page/ChartListView");
    if (!view) {
        state.SkipWithError("no chart list view");
        return;
    }
    const Engine::Vector2 at = events->ScreenCenter(*view);
    float direction = -1;
    int frames = 0;
    for (auto _ : state) {
        if (state.range(1) == 1) events->Scroll(at, direction);
        rt->Frame();
        if (++frames % 200 == 0) direction = -direction;
    }
}
void SizesWheelAndIdle(benchmark::internal::Benchmark* b) {
    b->ArgNames({"charts", "wheel"});
    for (int n : kChartCounts)
        for (int wheel : {1, 0}) b->Args({n, wheel});
}
BENCHMARK(ChartListScroll)->Apply(SizesWheelAndIdle)->Unit(benchmark::kMicrosecond);

// From the tap on a chart's button to the frame that shows its grid of 17 rows.
void ChartOpen(benchmark::State& state) {
    auto rt = LaunchToChartList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Check(Driver::RunScript(*rt, "wait-for name:ProfileButton shown 5\nwait 1.5\n"));
        state.ResumeTiming();
        Check(Driver::RunScript(*rt,
                                "tap name:ProfileButton\n"
                                "wait-for StarChartCanvas/GridArea/GridView/Grid/Row17 shown 2\n"));
        state.PauseTiming();
        Check(Driver::RunScript(*rt, "tap StarChartCanvas/TopBar/BackButton\nwait 0.5\nframes 2\n"));
        state.ResumeTiming();
    }
}
BENCHMARK(ChartOpen)->Apply(EachSize)->Unit(benchmark::kMillisecond)->Iterations(10);

void ChartOpenFloor(benchmark::State& state) {
    const std::string file = Home(static_cast<int>(state.range(0))).SaveFile("1").string();
    std::string bytes;
    for (auto _ : state) {
        ReadWhole(file.c_str(), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(ChartOpenFloor)->Apply(EachSize)->Unit(benchmark::kMicrosecond);

// From the tap on a star to its chart's file written (the save is done within the tap's frame).
void StarTap(benchmark::State& state) {
    auto rt = LaunchToChartList(static_cast<int>(state.range(0)));
    Check(Driver::RunScript(*rt, "wait 1.5\ntap name:ProfileButton\nwait 0.5\n"));
    auto* events = Engine::EventSystem::Of(*rt);
    Engine::Object* cell = rt->FindObject("StarChartCanvas/GridArea/GridView/Grid/Row1/Star3");
    if (!cell || !events->Reaches(*cell)) {
        state.SkipWithError("the star cell cannot be reached");
        return;
    }
    const Engine::Vector2 at = events->ScreenCenter(*cell);
    for (auto _ : state) {
        events->Tap(at);
        rt->Frame();
    }
}
BENCHMARK(StarTap)->Apply(EachSize)->Unit(benchmark::kMicrosecond);

// The save's writes of the same chart's bytes: temp file, flush, rename, flush the directory,
// read back, then the backup the same way.
void StarTapFloor(benchmark::State& state) {
    const fs::path file = Home(static_cast<int>(state.range(0))).SaveFile("2");
    const fs::path backup = file.string() + ".bak";
    const fs::path temp = file.parent_path() / ".floor.tmp", backupTemp = file.parent_path() / ".floor.bak.tmp";
    std::string bytes, readBack;
    ReadWhole(file.c_str(), bytes);
    for (auto _ : state) {
        WriteDurably(file, temp, bytes);
        ReadWhole(file.c_str(), readBack);
        WriteDurably(backup, backupTemp, readBack);
        benchmark::DoNotOptimize(readBack.data());
    }
}
BENCHMARK(StarTapFloor)->Apply(EachSize)->Unit(benchmark::kMicrosecond);

// The headless app binary on the home: the splash, the PIN, the list scrolled, a chart opened,
// a star given, back to the list; its peak resident memory.
void AppPeakMemory(benchmark::State& state) {
    const ScaleHome& home = Home(static_cast<int>(state.range(0)));
    const fs::path script = home.path() / "visit.lark";
    WritePlain(script, fmt::format("wait 0.5\ntap Start/Splash/ContinuePanel\nwait 2\n"
                                   "tap ProfileCanvas/Page/LockButton\ntype Login/Panel/PinInput \"{0}\"\nwait 2\n"
                                   "scroll ProfileCanvas/Page/ChartListView -20\nwait 1\nscroll-to name:ProfileButton\n"
                                   "tap name:ProfileButton\nwait 0.5\n"
                                   "tap StarChartCanvas/GridArea/GridView/Grid/Row1/Star5\nwait 3\n"
                                   "tap StarChartCanvas/TopBar/BackButton\nwait 1\nquit\n",
                                   kPin));
    double peakMb = 0, lastMb = 0;
    for (auto _ : state) {
        // Spawned, not forked: a forked child's memory counts this process's pages until it
        // starts the app, and would be read as the app's.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const std::string app = LARKSPUR_APP, scriptPath = script.string(), homePath = home.path().string();
        std::vector<char*> argv{const_cast<char*>(app.c_str()),
                                const_cast<char*>("--headless"),
                                const_cast<char*>("--script"),
                                const_cast<char*>(scriptPath.c_str()),
                                const_cast<char*>("--home"),
                                const_cast<char*>(homePath.c_str()),
                                nullptr};
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, app.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("the app could not be started");
            return;
        }
        // The high-water mark of the app's own memory, read while it runs.
        const std::string status = fmt::format("/proc/{0}/status", child);
        int exit = 0;
        for (;;) {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("VmHWM:", 0) == 0) peakMb = std::max(peakMb, std::atof(line.c_str() + 6) / 1024.0);
                else if (line.rfind("VmRSS:", 0) == 0) lastMb = std::atof(line.c_str() + 6) / 1024.0;
            if (::waitpid(child, &exit, WNOHANG) == child) break;
            ::usleep(2000);
        }
        if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0) state.SkipWithError("the app's visit script failed");
    }
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["last_rss_mb"] = lastMb;  // at the end of the visit, back on the chart list
}
BENCHMARK(AppPeakMemory)->Apply(EachSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
