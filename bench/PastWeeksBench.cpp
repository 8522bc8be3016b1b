// The past weeks of a chart with ten years of them (500 weeks of 17 rows): from the tap on
// "Past weeks" to the list's first frame (the archive read, the rows in view built and filled
// in), headless and drawn in the window, against the frame budget of 16.7 ms; and a frame of the
// list scrolling. The window benchmarks need a display (run under xvfb-run).
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "app/chart/PastWeeksList.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/WeekArchive.h"
#include "app/profiles/Profile.h"
#include "app/scenes/App.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"

#ifdef LARKSPUR_HAVE_SDL
#include "desktop/Window.h"
#endif

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
using Larkspur::Tasks::Task;

// Builds a temporary home holding one chart and its archive of past weeks, then times opening,
// loading and scrolling that archive. WeeksHome writes the files and points Engine::Paths at them.
// OpenChartWithWeeks owns such a home, starts a runtime on it and keeps pointers to the button and
// the list. The open benchmarks tap, run a frame, then close with the clock paused so that the
// next pass starts from a closed list. The archive benchmarks need the home but no runtime. This
// count sets the archive's size, the check on the opened list and the scroll range.
constexpr int kWeeks = 500;

// A home with one chart of 17 rows and its archive of kWeeks weeks, removed afterwards.
class WeeksHome {
public:
    WeeksHome() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("larkspur-weeks-bench-" + std::to_string(rd()) + std::to_string(rd()));
        // The home is set before PersistentDataPath() is first asked for, so the chart and the
        // archive land under path_ and go when it is removed.
        Engine::Paths::SetHome(path_);
        fs::create_directories(Engine::Paths::PersistentDataPath());
        Larkspur::DataPersistence::FileDataHandler handler(Engine::Paths::PersistentDataPath(), "data.json", false);
        AppData data;
        data.lastUpdated = Larkspur::DataPersistence::PackedDate::Now();
        data.profileId = "1";
        data.profileName = "Mia";
        data.profileIconId = 21;
        data.profileColourId = "FFB3C7FF";
        data.goalAmount = 40;
        data.goalReward = "Trip to the park";
        data.addedTasksList = std::make_shared<std::vector<Task>>();
        data.createdTasksList = std::make_shared<std::vector<Task>>();
        for (int t = 0; t < 17; ++t) {
            Task task;
            // Starting from 10000000 keeps the number at eight digits, so the ids have one length:
            // row 16 ends in 110710000016.
            task.taskId = "e016dbcc-7a9e-4b54-a6ba-1107" + std::to_string(10000000 + t);
            task.taskName = "Brush your teeth " + std::to_string(t);
            task.taskColourId = "14A3FAFF";
            task.taskIconId = t + 1;
            task.mondayStar = t % 2 == 0;
            data.addedTasksList->push_back(task);
        }
        // Saved before the weeks are made, because the loop below changes stars in the task list
        // that data shares. This save also makes the folder "1", which the archive's stream needs,
        // as opening a file creates no folders.
        handler.Save(data, "1");
        WeekHistory history;
        history.since = Engine::LocalDateTime::FromParts(2017, 1, 2, 9);
        for (int w = 0; w < kWeeks; ++w) {
            // The copy shares its task list with data through the shared_ptr. Both stars set below
            // are assigned true or false for all rows, so none carries over from the week before.
            AppData week = data;
            for (std::size_t t = 0; t < week.addedTasksList->size(); ++t) {
                Task& task = (*week.addedTasksList)[t];
                // The gaps move from week to week: in week 0 rows 0, 3, 6 and so on have no
                // Tuesday star, in week 1 rows 2, 5, 8 and so on.
                task.tuesdayStar = (w + t) % 3 != 0;
                task.fridayStar = (w * 7 + t) % 4 != 0;
            }
            // Weeks lie end to end: week 0 starts at since and ends 7 days later, and week 499
            // ends 3500 days after since.
            const auto ended = history.since->AddDays(7 * (w + 1));
            history.weeks.push_back(*WeekArchive::WeekOf(week, ended.AddDays(-7), ended));
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything reads the archive.
        std::ofstream(WeekArchive(Engine::Paths::PersistentDataPath() / "1").FilePath())
            << WeekArchive::Serialize(history);
        Engine::Settings::Reload();
    }
    ~WeeksHome() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
};

// The main scene with the chart open, as the parent sees it before tapping "Past weeks".
class OpenChartWithWeeks {
public:
    OpenChartWithWeeks() {
        Engine::Log::SetConsole(false);
        rt_ = std::make_unique<Engine::Runtime>();
        Larkspur::Scenes::App::Configure(*rt_);
        rt_->Start(Larkspur::Scenes::kMainScene);
        rt_->RunFrames(30);
        // Covers that are not found are passed over; those found are switched off before the
        // profile is loaded.
        for (const char* cover : {"SetUpGuide", "Login"})
            if (auto* o = rt_->FindObject(cover)) o->SetActive(false);
        if (auto* profile = rt_->FindObjectOfType<Larkspur::Profiles::Profile>()) profile->LoadProfile();
        rt_->RunFrames(30);
        button_ = rt_->FindObject("StarChartCanvas/ChartActions/PastWeeksButton");
        list_ = rt_->FindObjectOfType<Larkspur::PastWeeksList>(true);
    }
    ~OpenChartWithWeeks() { rt_->Quit(); }
    // Ask this before Tap(), Close() or list(), which dereference the pointers without a check.
    bool ok() const { return button_ && list_; }
    Engine::Runtime& runtime() { return *rt_; }
    // The tap's effect: the list opens (reading the archive and filling in its rows).
    void Tap() { button_->GetComponent<Engine::Button>()->onClick.Raise(); }
    void Close() { list_->Close(); }
    Larkspur::PastWeeksList& list() { return *list_; }

private:
    // Declared before the runtime so that it is built first and destroyed last: the files are
    // there when the scene starts and stay until the runtime has gone.
    WeeksHome home_;
    std::unique_ptr<Engine::Runtime> rt_;
    Engine::Object* button_ = nullptr;
    Larkspur::PastWeeksList* list_ = nullptr;
};

void PastWeeksOpenHeadless(benchmark::State& state) {
    OpenChartWithWeeks chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart view has no past weeks");
        return;
    }
    for (auto _ : state) {
        chart.Tap();
        chart.runtime().Frame(1.0f / 60.0f);
        // The size check, the closing and its frame run off the clock, leaving the tap and one
        // frame as the measured time.
        state.PauseTiming();
        if (chart.list().weeks.size() != kWeeks) state.SkipWithError("the list did not hold every week");
        chart.Close();
        chart.runtime().Frame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["rowObjects"] = chart.list().RowObjects();
}
BENCHMARK(PastWeeksOpenHeadless)->Unit(benchmark::kMillisecond);

// The archive's part: reading and parsing the 500 weeks, beside reading its bytes alone.
void PastWeeksArchiveLoad(benchmark::State& state) {
    Engine::Log::SetConsole(false);
    WeeksHome home;
    // The folder must be the profile id that WeeksHome saved under, "1".
    const WeekArchive archive(Engine::Paths::PersistentDataPath() / "1");
    for (auto _ : state) benchmark::DoNotOptimize(archive.Load());
    state.counters["bytes"] = static_cast<double>(fs::file_size(archive.FilePath()));
}
BENCHMARK(PastWeeksArchiveLoad)->Unit(benchmark::kMillisecond);

// WeekArchive gives the path here and parses nothing. The stream is opened anew in each pass, so
// opening and closing count along with the bytes.
void PastWeeksArchiveReadFloor(benchmark::State& state) {
    WeeksHome home;
    const WeekArchive archive(Engine::Paths::PersistentDataPath() / "1");
    for (auto _ : state) {
        std::ifstream in(archive.FilePath(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(PastWeeksArchiveReadFloor)->Unit(benchmark::kMillisecond);

#ifdef LARKSPUR_HAVE_SDL
// On failure this returns null with the error already reported to the state, so callers just
// return.
std::unique_ptr<Desktop::Window> OpenWindow(benchmark::State& state) {
    std::string error;
    Desktop::Window::Config config;
    // With vsync on, presenting could wait for the display's refresh, and the times would show
    // that wait instead of the work.
    config.vsync = false;
    config.sound = false;
    auto window = Desktop::Window::Open(config, &error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

void PastWeeksOpenInWindow(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    OpenChartWithWeeks chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart view has no past weeks");
        return;
    }
    window->Attach(chart.runtime());
    for (auto _ : state) {
        chart.Tap();
        chart.runtime().Frame(1.0f / 60.0f);
        window->Present(chart.runtime());
        state.PauseTiming();
        chart.Close();
        chart.runtime().Frame(1.0f / 60.0f);
        window->Present(chart.runtime());
        state.ResumeTiming();
    }
    state.counters["elements"] = window->lastElements();
    // The chart is destroyed before the window, being declared after it, so the window lets go of
    // the runtime while it still exists.
    window->Detach();
}
BENCHMARK(PastWeeksOpenInWindow)->Unit(benchmark::kMillisecond);

// The list moving under the finger: a frame in which new weeks come into view.
void PastWeeksScrollFrameInWindow(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    OpenChartWithWeeks chart;
    if (!chart.ok()) {
        state.SkipWithError("the chart view has no past weeks");
        return;
    }
    window->Attach(chart.runtime());
    // Opening the list and its first frame come before the loop and stay out of the scroll times.
    chart.Tap();
    chart.runtime().Frame(1.0f / 60.0f);
    Engine::Object& content = *chart.list().content;
    // The range ends ten rows short of the last week, at 490 row pitches.
    const float end = static_cast<float>(kWeeks - 10) * chart.list().rowPitch;
    float y = 0;
    for (auto _ : state) {
        // Moves 37 units a frame, starting at 37, and goes back to 0 when the next step would pass
        // the end, so y stays within the range.
        y = y + 37 > end ? 0 : y + 37;
        content.rect.anchoredPosition.y = y;
        chart.runtime().Frame(1.0f / 60.0f);
        window->Present(chart.runtime());
    }
    window->Detach();
}
BENCHMARK(PastWeeksScrollFrameInWindow)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
