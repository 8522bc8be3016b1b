// The app's frame: updated headless, updated and drawn in the window, and the time from start to
// the first drawn frame of the main scene with a family's worth of charts on disk. The window
// benchmarks need a display (run under xvfb-run); without one they report an error and skip.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/profiles/Profile.h"
#include "app/scenes/App.h"
#include "app/scenes/UiKit.h"
#include "app/stars/FallingStar.h"
#include "app/stars/Star.h"
#include "engine/core/Runtime.h"
#include "engine/media/Sprite.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"

#ifdef LARKSPUR_HAVE_SDL
#include <sys/resource.h>

#include <chrono>

#include "desktop/FrameLoop.h"
#include "desktop/Window.h"
#endif

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::Tasks::Task;

// A home of its own with `charts` charts of 17 rows each, removed afterwards.
class BenchHome {
public:
    explicit BenchHome(int charts) {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("larkspur-frame-bench-" + std::to_string(rd()) + std::to_string(rd()));
        Engine::Paths::SetHome(path_);
        fs::create_directories(Engine::Paths::PersistentDataPath());
        FileDataHandler handler(Engine::Paths::PersistentDataPath(), "data.json", false);
        for (int i = 1; i <= charts; ++i) {
            AppData data;
            data.lastUpdated = Larkspur::DataPersistence::PackedDate::Now();
            data.appVersion = "1.4.2";
            data.profileId = std::to_string(i);
            data.profileName = "Chart " + std::to_string(i);
            data.chartOrder = i;  // as this version saves a chart: with its place in the list
            data.profileIconId = i % 40;
            data.profileColourId = "FFB3C7FF";
            data.goalReward = "Trip to the park";
            data.goalAmount = 40;
            data.addedTasksList = std::make_shared<std::vector<Task>>();
            data.createdTasksList = std::make_shared<std::vector<Task>>();
            for (int t = 0; t < 17; ++t) {
                Task task;
                task.taskId = "e016dbcc-7a9e-4b54-a6ba-1107" + std::to_string(10000000 + t);
                task.taskName = "Brush your teeth " + std::to_string(t);
                task.taskColourId = "14A3FAFF";
                task.taskIconId = t + 1;
                task.mondayStar = t % 2 == 0;
                task.saturdayStar = true;
                data.addedTasksList->push_back(task);
            }
            handler.Save(data, data.profileId);
        }
        Engine::Settings::Reload();
    }
    ~BenchHome() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
};

struct QuietLog {
    QuietLog() { Engine::Log::SetConsole(false); }
};

// The main scene running, after a second of frames so that start-up work is over.
std::unique_ptr<Engine::Runtime> MainSceneRunning() {
    auto rt = std::make_unique<Engine::Runtime>();
    Larkspur::Scenes::App::Configure(*rt);
    rt->Start(Larkspur::Scenes::kMainScene);
    return rt;
}

void AppFrameHeadless(benchmark::State& state) {
    QuietLog quiet;
    BenchHome home(0);
    auto rt = MainSceneRunning();
    rt->RunFrames(60);
    for (auto _ : state) rt->Frame(1.0f / 60.0f);
    rt->Quit();
}
BENCHMARK(AppFrameHeadless)->Unit(benchmark::kMicrosecond);

// A chart of 17 rows open in the main scene, with a falling star kept in flight: a star is given
// (and, once it has landed, taken back and given again) outside the timed part, so the timed
// frames are the steady frames a parent sees while a star falls.
class OpenChart {
public:
    OpenChart() : home_(1) {
        rt_ = MainSceneRunning();
        rt_->RunFrames(30);
        // Past the first start's guide and the PIN screen, which cover the chart list.
        for (const char* cover : {"SetUpGuide", "Login"})
            if (auto* o = rt_->FindObject(cover)) o->SetActive(false);
        auto* profile = rt_->FindObjectOfType<Larkspur::Profiles::Profile>();
        if (profile) profile->LoadProfile();
        rt_->RunFrames(30);
        stars_ = rt_->FindObjectsOfType<Larkspur::Stars::Star>();
    }
    bool ok() const { return stars_.size() >= 17 * 7; }
    Engine::Runtime& runtime() { return *rt_; }
    // Keeps one star in flight; returns true when it had to tap (the caller pauses the timing).
    bool KeepAStarFalling() {
        if (!rt_->FindObjectsOfType<Larkspur::Stars::FallingStar>().empty()) return false;
        auto* star = stars_[static_cast<size_t>(next_ % static_cast<int>(stars_.size()))];
        star->StarClicked();  // given or taken
        if (rt_->FindObjectsOfType<Larkspur::Stars::FallingStar>().empty()) {
            star->StarClicked();  // it was a take: give it again, which launches the flight
        }
        next_ += 8;
        return true;
    }
    ~OpenChart() { rt_->Quit(); }

private:
    BenchHome home_;
    std::unique_ptr<Engine::Runtime> rt_;
    std::vector<Larkspur::Stars::Star*> stars_;
    int next_ = 3;
};

void OpenChartFrameHeadless(benchmark::State& state) {
    QuietLog quiet;
    OpenChart chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart did not open with its 17 rows");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        chart.KeepAStarFalling();
        state.ResumeTiming();
        chart.runtime().Frame(1.0f / 60.0f);
    }
}
BENCHMARK(OpenChartFrameHeadless)->Unit(benchmark::kMicrosecond);

#ifdef LARKSPUR_HAVE_SDL
std::unique_ptr<Desktop::Window> OpenWindow(benchmark::State& state) {
    std::string error;
    Desktop::Window::Config config;
    config.vsync = false;
    config.sound = false;
    auto window = Desktop::Window::Open(config, &error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

void AppFrameInWindow(benchmark::State& state) {
    QuietLog quiet;
    BenchHome home(0);
    auto window = OpenWindow(state);
    if (!window) return;
    auto rt = MainSceneRunning();
    window->Attach(*rt);
    for (int i = 0; i < 60; ++i) {
        rt->Frame(1.0f / 60.0f);
        window->Present(*rt);
    }
    for (auto _ : state) {
        window->PumpEvents(*rt, false);
        rt->Frame(1.0f / 60.0f);
        window->Present(*rt);
    }
    state.counters["drawCalls"] = window->lastDrawCalls();
    rt->Quit();
    window->Detach();
}
BENCHMARK(AppFrameInWindow)->Unit(benchmark::kMicrosecond);

void OpenChartFrameInWindow(benchmark::State& state) {
    QuietLog quiet;
    auto window = OpenWindow(state);
    if (!window) return;
    OpenChart chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart did not open with its 17 rows");
        return;
    }
    window->Attach(chart.runtime());
    for (auto _ : state) {
        state.PauseTiming();
        chart.KeepAStarFalling();
        state.ResumeTiming();
        window->PumpEvents(chart.runtime(), false);
        chart.runtime().Frame(1.0f / 60.0f);
        window->Present(chart.runtime());
    }
    state.counters["elements"] = window->lastElements();
    window->Detach();
}
BENCHMARK(OpenChartFrameInWindow)->Unit(benchmark::kMicrosecond);

// A full chart's worth of drawing: 17 rows, each a rounded task tile with an icon and a name
// and seven star cells (rounded, with the star emoji), under a title; about 300 objects.
void ChartScreenDrawn(benchmark::State& state) {
    namespace UiKit = Larkspur::Scenes::UiKit;
    using Larkspur::Scenes::Theme;
    QuietLog quiet;
    auto window = OpenWindow(state);
    if (!window) return;
    Engine::Runtime rt;
    rt.AddSystem<Engine::EventSystem>(rt);
    rt.sceneManager().AddScene("Chart", [](Engine::Scene& s) {
        Engine::Object& canvas = UiKit::MakeCanvas(s, "Chart");
        Engine::Object& page = UiKit::MakePanel(canvas, "Page", Theme::background);
        auto& title = UiKit::MakeHeading(page, "Title", "Mia's Stars", Theme::titleSize);
        UiKit::TopStrip(title.object(), 90, 10);
        Engine::Object& grid = page.AddChild("Grid");
        UiKit::Stretch(grid, 10, 10, 10, 110);
        grid.AddComponent<Engine::VerticalLayoutGroup>().spacing = 6;
        auto star = Engine::Sprite::FromEmoji("Star", "\u2B50");
        auto icon = Engine::Sprite::FromEmoji("Teeth", "\U0001FAA5");
        for (int r = 0; r < 17; ++r) {
            Engine::Object& row = grid.AddChild("Row");
            row.rect.sizeDelta = {520, 40};
            auto& tile = UiKit::MakeTile(row, "Task", Theme::surfaceAlt);
            UiKit::PlaceAt(tile.object(), {0, 0.5f}, {0, 0}, {170, 40});
            auto& pic = UiKit::MakeImage(tile.object(), "Icon", Engine::Color::White());
            pic.sprite = icon;
            UiKit::PlaceAt(pic.object(), {0, 0.5f}, {4, 0}, {32, 32});
            auto& name = UiKit::MakeText(tile.object(), "Name", "Brush my teeth", Theme::smallSize,
                                         Engine::TextAnchor::MiddleLeft);
            UiKit::Stretch(name.object(), 40, 0, 4, 0);
            for (int d = 0; d < 7; ++d) {
                auto& cell = UiKit::MakeTile(row, "Cell", Theme::starEmpty);
                UiKit::PlaceAt(cell.object(), {0, 0.5f}, {178.0f + 48.0f * static_cast<float>(d), 0}, {42, 40});
                auto& s2 = UiKit::MakeImage(cell.object(), "Star", (r + d) % 3 ? Theme::inkSoft : Theme::star);
                s2.sprite = star;
                s2.object().rect.Fill();
            }
        }
    });
    window->Attach(rt);
    rt.Start();
    for (int i = 0; i < 30; ++i) {
        rt.Frame(1.0f / 60.0f);
        window->Present(rt);
    }
    for (auto _ : state) {
        rt.Frame(1.0f / 60.0f);
        window->Present(rt);
    }
    state.counters["elements"] = window->lastElements();
    state.counters["drawCalls"] = window->lastDrawCalls();
    window->Detach();
}
BENCHMARK(ChartScreenDrawn)->Unit(benchmark::kMicrosecond);

// From nothing to the main scene's first frame on the screen: the window opened, the app
// configured, the scene built with its data read, one frame updated and drawn.
void StartToFirstMainFrame(benchmark::State& state) {
    QuietLog quiet;
    BenchHome home(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto window = OpenWindow(state);
        if (!window) return;
        Engine::Runtime rt;
        Larkspur::Scenes::App::Configure(rt);
        window->Attach(rt);
        rt.Start(Larkspur::Scenes::kMainScene);
        rt.Frame(1.0f / 60.0f);
        window->Present(rt);
        state.PauseTiming();
        rt.Quit();
        window->Detach();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToFirstMainFrame)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10);

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The processor time per second of a screen left alone in the window's own loop (which waits
// while nothing can change): the splash (its prompt pulses), the chart list of 1000 charts, an
// open chart. In percent of one core, with the frames shown per second beside it.
void RestInWindow(benchmark::State& state) {
    QuietLog quiet;
    const int screen = static_cast<int>(state.range(0));
    BenchHome home(screen == 0 ? 0 : 1000);
    auto window = OpenWindow(state);
    if (!window) return;
    Engine::Runtime rt;
    Larkspur::Scenes::App::Configure(rt);
    window->Attach(rt);
    rt.Start(screen == 0 ? Larkspur::Scenes::kStartScene : Larkspur::Scenes::kMainScene);
    auto runFor = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        Desktop::FrameLoop::Run(rt, *window, [end] { return std::chrono::steady_clock::now() >= end; });
    };
    runFor(0.5);
    if (screen > 0) {
        // Past the first start's guide and the PIN screen, which cover the chart list.
        for (const char* cover : {"SetUpGuide", "Login"})
            if (auto* o = rt.FindObject(cover)) o->SetActive(false);
        if (screen == 2)
            if (auto* profile = rt.FindObjectOfType<Larkspur::Profiles::Profile>()) profile->LoadProfile();
    }
    runFor(6.0);  // the list's pop-up animation and the chart's opening are over
    double percent = 0, shown = 0;
    for (auto _ : state) {
        const std::uint64_t before = window->presentedFrames();
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        runFor(3.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (CpuSeconds() - cpu) / wall;
        shown = static_cast<double>(window->presentedFrames() - before) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["shown_per_s"] = shown;
    rt.Quit();
    window->Detach();
}
BENCHMARK(RestInWindow)
    ->ArgName("screen")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
#endif

}  // namespace
