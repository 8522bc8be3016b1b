// The save data's speed beside its floor: the same bytes moved with plain system calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "FloorIO.h"

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Tasks::Task;

// Times saving, loading and parsing chart records through the app's own code, and pairs each save
// and load benchmark with a Floor twin that moves the same kind of bytes through ReadWhole and
// WriteDurably. Chart builds the record, and RecordSerializer::ToJson turns it into the text that
// sizes the work. Each benchmark that touches the disk makes its own TempDir, so none reads files
// another left behind. Set-up such as filling that folder stays ahead of the timed loop, so only
// the loop's body counts.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("larkspur-bench-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code, remove_all reports a file-system failure instead of throwing; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A chart as a family would have it: 17 rows with some stars.
AppData Chart(const std::string& id) {
    AppData data;
    data.lastUpdated = PackedDate::Now();
    data.appVersion = "1.4.2";
    data.profileId = id;
    data.profileName = "Chart " + id;
    data.profileIconId = 12;
    data.profileColourId = "FFB3C7FF";
    data.goalReward = "Trip to the park";
    data.goalAmount = 40;
    // The lists start as null pointers, so this one must exist before the loop pushes into it.
    // Each call allocates new lists, so no two charts share rows.
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    // Over i = 0 to 16 this gives 9 Monday, 6 Wednesday and 17 Saturday stars, 32 in all. Ten rows
    // are default tasks, and four (0, 5, 10, 15) are premium.
    for (int i = 0; i < 17; ++i) {
        Task t;
        // Adding i to 10000000 keeps the suffix at eight digits (10000000 to 10000016), so every
        // id has the same length.
        t.taskId = "e016dbcc-7a9e-4b54-a6ba-1107" + std::to_string(10000000 + i);
        t.taskName = "Brush your teeth " + std::to_string(i);
        t.taskColourId = "14A3FAFF";
        t.taskIconId = i + 1;
        t.mondayStar = i % 2 == 0;
        t.wednesdayStar = i % 3 == 0;
        t.saturdayStar = true;
        t.isDefaultTask = i < 10;
        t.isPremiumTask = i % 5 == 0;
        data.addedTasksList->push_back(t);
    }
    return data;
}

using BenchSupport::ReadWhole;
using BenchSupport::WriteDurably;

struct QuietLog {
    QuietLog() { Engine::Log::SetConsole(false); }
};
// Constructed during static initialisation, so the console log is already off when the benchmarks
// start.
const QuietLog quiet;

void Save(benchmark::State& state) {
    TempDir dir;
    FileDataHandler handler(dir.path(), "data.json", false);
    const AppData chart = Chart("1");
    for (auto _ : state) handler.Save(chart, "1");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Engine::RecordSerializer::ToJson(chart).size()));
}
BENCHMARK(Save)->Unit(benchmark::kMicrosecond);

// Write a temp file, flush, rename, read back, then the backup the same way; no JSON.
void SaveFloor(benchmark::State& state) {
    TempDir dir;
    const fs::path profile = dir.path() / "1";
    // WriteDurably can create a file but not its folder, and it aborts when the write fails, so
    // the folder has to be there first.
    fs::create_directories(profile);
    const fs::path file = profile / "data.json", backup = profile / "data.json.bak";
    // The temp files sit in the same folder as their targets because rename cannot move a file
    // across file systems.
    const fs::path temp = profile / ".data.json.tmp", backupTemp = profile / ".data.json.bak.tmp";
    const std::string bytes = Engine::RecordSerializer::ToJson(Chart("1"));
    std::string readBack;
    for (auto _ : state) {
        WriteDurably(file, temp, bytes);
        ReadWhole(file.c_str(), readBack);
        WriteDurably(backup, backupTemp, readBack);
        benchmark::DoNotOptimize(readBack.data());
    }
    // The text is counted once per iteration although it is written twice. Save counts it once
    // too, so the two rates can be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(SaveFloor)->Unit(benchmark::kMicrosecond);

void Load(benchmark::State& state) {
    TempDir dir;
    FileDataHandler handler(dir.path(), "data.json", false);
    handler.Save(Chart("1"), "1");
    for (auto _ : state) {
        auto data = handler.Load("1", true);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(Load)->Unit(benchmark::kMicrosecond);

void LoadFloor(benchmark::State& state) {
    TempDir dir;
    FileDataHandler handler(dir.path(), "data.json", false);
    handler.Save(Chart("1"), "1");
    const std::string file = (dir.path() / "1" / "data.json").string();
    // Kept outside the loop so that its buffer is reused: after the first pass, resizing to the
    // same length allocates nothing.
    std::string bytes;
    for (auto _ : state) {
        ReadWhole(file.c_str(), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(LoadFloor)->Unit(benchmark::kMicrosecond);

// A chart's save file read into its record, without the file: the text to the record's fields.
void ParseChart(benchmark::State& state) {
    const std::string text = Engine::RecordSerializer::ToJson(Chart("1"));
    for (auto _ : state) {
        auto data = Engine::RecordSerializer::Parse<AppData>(text);
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseChart)->Unit(benchmark::kMicrosecond);

void FillProfiles(const fs::path& root, int count) {
    FileDataHandler handler(root, "data.json", false);
    // The ids run from "1" to count, so each chart gets a profile of its own.
    for (int i = 1; i <= count; ++i) handler.Save(Chart(std::to_string(i)), std::to_string(i));
}

void LoadAllProfiles(benchmark::State& state) {
    TempDir dir;
    FillProfiles(dir.path(), static_cast<int>(state.range(0)));
    FileDataHandler handler(dir.path(), "data.json", false);
    for (auto _ : state) {
        auto all = handler.LoadAllProfiles();
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(LoadAllProfiles)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// List the directory and read every save file's bytes.
void LoadAllProfilesFloor(benchmark::State& state) {
    TempDir dir;
    FillProfiles(dir.path(), static_cast<int>(state.range(0)));
    const std::string root = dir.path().string();
    std::string bytes;
    for (auto _ : state) {
        DIR* d = ::opendir(root.c_str());
        while (dirent* e = ::readdir(d)) {
            // Skips "." and "..", which readdir also returns and which are not profiles.
            if (e->d_name[0] == '.') continue;
            ReadWhole((root + "/" + e->d_name + "/data.json").c_str(), bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
        ::closedir(d);
    }
}
BENCHMARK(LoadAllProfilesFloor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
