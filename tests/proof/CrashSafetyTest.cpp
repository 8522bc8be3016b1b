// The save data under the faults a phone inflicts on an app: killed in the middle of a save,
// and a disk that fills up.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChartApp.h"
#include "engine/device/FirebaseClient.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using namespace Proof;
using Engine::Log;
using Engine::LogLevel;

// The chart's top rows carry a counter in their stars: their day flags are the bits of its Gray
// code (bit b is the b / 7-th row from the top, day b % 7), so counting up by one is exactly one
// star tap, and every file on disk tells which tap it was saved by. The grid shows the rows last
// assigned first, so the top rows are the last ones of the list.
constexpr int kCounterRows = 3;
constexpr int kCounterBits = kCounterRows * 7;
constexpr int kChartRows = 17;

std::uint64_t FromGray(std::uint64_t g) {
    for (int shift = 1; shift < 64; shift <<= 1) g ^= g >> shift;
    return g;
}

bool DayFlag(const Task& t, int day) {
    const std::array<bool, 7> flags{t.mondayStar, t.tuesdayStar,  t.wednesdayStar, t.thursdayStar,
                                    t.fridayStar, t.saturdayStar, t.sundayStar};
    return flags[static_cast<std::size_t>(day)];
}

const Task& CounterRow(const AppData& data, int bit) {
    return (*data.addedTasksList)[data.addedTasksList->size() - 1 - static_cast<std::size_t>(bit / 7)];
}

// The counter a record carries; nothing when it has not the rows to carry one.
std::optional<std::uint64_t> CounterOf(const AppData& data) {
    if (!data.addedTasksList || data.addedTasksList->size() < static_cast<std::size_t>(kCounterRows))
        return std::nullopt;
    std::uint64_t state = 0;
    for (int b = 0; b < kCounterBits; ++b)
        if (DayFlag(CounterRow(data, b), b % 7)) state |= std::uint64_t{1} << b;
    return FromGray(state);
}

// The child's report through the pipe, one fixed-size message per event (atomic in a pipe).
struct Message {
    std::int32_t kind = 0;  // kReady once the chart is open, kSaved after each completed star tap
    std::int32_t chart = 0;
    std::uint64_t counter = 0;
};
constexpr std::int32_t kReady = 1, kSaved = 2;

void Send(int fd, const Message& m) {
    while (::write(fd, &m, sizeof m) < 0 && errno == EINTR) {
    }
}

// Exit statuses of a child that stopped on its own: each is a fault the parent reports.
enum ChildFault { kNoChart = 3, kNoRecord = 4, kCellUnreachable = 5, kRecordOutOfStep = 6, kCounterFull = 7 };

// The child: the app on the home, the chart opened through its button, then star taps as fast
// as the app takes them, each one counting up by one, until it is killed.
[[noreturn]] void RunChild(int fd, const std::string& chartId, int chart) {
    ChartApp app;
    app.Start();
    if (!app.OpenChart(chartId)) ::_exit(kNoChart);
    auto record = app.Record();
    if (!record || !CounterOf(*record)) ::_exit(kNoRecord);
    std::uint64_t n = *CounterOf(*record);
    Send(fd, {kReady, chart, n});
    for (;;) {
        const int bit = std::countr_zero(n + 1);
        if (bit >= kCounterBits) ::_exit(kCounterFull);
        const std::string taskId = CounterRow(*record, bit).taskId;
        bool tapped = false;
        // A falling star on its way can cover the cell for a moment.
        for (int attempt = 0; attempt < 120 && !tapped; ++attempt) {
            auto* cell = app.Cell(taskId, bit % 7);
            if (cell && app.Tap(cell->object())) tapped = true;
            else app.rt->Frame();
        }
        if (!tapped) ::_exit(kCellUnreachable);
        ++n;
        if (CounterOf(*app.Record()) != n) ::_exit(kRecordOutOfStep);
        Send(fd, {kSaved, chart, n});
    }
}

// Reads what the child has sent so far, waiting up to `timeoutMs` for the first message.
std::vector<Message> Receive(int fd, int timeoutMs) {
    std::vector<Message> out;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return out;
    Message m;
    for (;;) {
        const ssize_t n = ::read(fd, &m, sizeof m);
        if (n == static_cast<ssize_t>(sizeof m)) out.push_back(m);
        else if (n < 0 && errno == EINTR) continue;
        else break;
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    }
    return out;
}

std::string DescribeExit(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

// Files left in a profile directory besides the save file and its backup.
int Leftovers(const fs::path& dataDir) {
    int count = 0;
    for (const auto& profile : fs::directory_iterator(dataDir)) {
        if (!profile.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(profile.path())) {
            const std::string name = f.path().filename().string();
            if (name != PersistenceConfig::kSaveFileName &&
                name != std::string(PersistenceConfig::kSaveFileName) + ".bak")
                ++count;
        }
    }
    return count;
}

unsigned SeedFromEnvironment() {
    if (const char* s = std::getenv("LARKSPUR_PROOF_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return std::random_device{}();
}

int KillsFromEnvironment() {
    if (const char* s = std::getenv("LARKSPUR_PROOF_KILLS")) return std::max(1, std::atoi(s));
    return 500;
}

TEST(CrashSafety, StarTapsKilledAtRandomMomentsNeverLoseACompletedSave) {
    TestSupport::TempHome home;
    const std::array<std::string, 3> charts{"1", "2", "3"};
    {
        FileDataHandler files = Files(home.data());
        files.Save(ManageRecord(kChartRows), "manage");
        for (const auto& id : charts) files.Save(ChartRecord(id, kChartRows), id);
    }
    const unsigned seed = SeedFromEnvironment();
    const int kills = KillsFromEnvironment();
    std::printf("crash safety: seed %u (LARKSPUR_PROOF_SEED), %d kills\n", seed, kills);
    std::mt19937 rng(seed);

    std::array<std::uint64_t, 3> completed{};  // per chart: the counter of the last save reported done
    int killed = 0, killedInSaves = 0, killedInWrites = 0, chartsChecked = 0, losses = 0, saves = 0;
    int strays = 0;  // temp files in the profile directories: each new one is a write cut short
    for (int round = 0; round < kills; ++round) {
        const int chart = round % 3;
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunChild(fds[1], charts[static_cast<std::size_t>(chart)], chart);
        }
        ::close(fds[1]);

        // Most kills come once the chart is open, somewhere in a run of taps; some during the
        // start, while the app reads every profile.
        // Taps come as fast as the build runs them, so the moment is drawn in taps: after 0 to 2
        // completed ones, somewhere within the next.
        std::vector<Message> got;
        const bool duringStart = rng() % 10 == 0;
        auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng));
        if (!duringStart) {
            got = Receive(fds[0], 20000);
            ASSERT_FALSE(got.empty()) << "round " << round << ": the app did not open the chart";
            const std::size_t taps = std::uniform_int_distribution<std::size_t>(0, 2)(rng);
            auto last = std::chrono::steady_clock::now();
            auto tapTime = std::chrono::microseconds(0);
            while (got.size() < taps + 1) {
                auto more = Receive(fds[0], 20000);
                if (more.empty()) break;
                got.insert(got.end(), more.begin(), more.end());
                const auto now = std::chrono::steady_clock::now();
                tapTime = std::chrono::duration_cast<std::chrono::microseconds>(now - last) /
                          static_cast<int>(more.size());
                last = now;
            }
            if (tapTime.count() > 0)
                delay = std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, tapTime.count())(rng));
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the app " << DescribeExit(status) << " before it was killed";
        ++killed;
        for (;;) {
            auto more = Receive(fds[0], 0);
            if (more.empty()) break;
            got.insert(got.end(), more.begin(), more.end());
        }
        ::close(fds[0]);
        for (const Message& m : got) {
            if (m.kind != kSaved) continue;
            ++saves;
            completed[static_cast<std::size_t>(m.chart)] = std::max(completed[static_cast<std::size_t>(m.chart)],
                                                                    m.counter);
        }
        if (!duringStart) ++killedInSaves;
        const int nowStrays = Leftovers(home.data());
        if (nowStrays > strays) ++killedInWrites;
        strays = nowStrays;

        // The app's file store starts on the home, as the next launch would.
        Log::Capture log;
        FileDataHandler files = Files(home.data());
        const auto profiles = files.LoadAllProfiles();
        EXPECT_TRUE(profiles.Contains("manage")) << "round " << round;
        for (int c = 0; c < 3; ++c) {
            const std::string& id = charts[static_cast<std::size_t>(c)];
            ++chartsChecked;
            const auto loaded = files.Load(id, true);
            const std::uint64_t done = completed[static_cast<std::size_t>(c)];
            const std::uint64_t counter = loaded ? CounterOf(*loaded).value_or(~std::uint64_t{0}) : ~std::uint64_t{0};
            // The file holds the last completed save, or the one in flight when it was killed.
            if (profiles.Contains(id) && (counter == done || counter == done + 1)) {
                completed[static_cast<std::size_t>(c)] = counter;
            } else {
                ++losses;
                ADD_FAILURE() << "round " << round << ": chart " << id << " reads "
                              << (loaded ? std::to_string(counter) : std::string("nothing")) << " after the save of "
                              << done << " was completed";
            }
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "round " << round;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "round " << round << ": a file needed its backup";
        if (HasFailure()) break;
    }
    std::printf(
        "crash safety: %d kills (%d once the chart was open, %d in the middle of writing a file), %d star "
        "taps saved, %d charts checked, %d losses\n",
        killed, killedInSaves, killedInWrites, saves, chartsChecked, losses);
    EXPECT_EQ(losses, 0);

    // The next save of each file clears the temp files that killed saves left beside it.
    FileDataHandler files = Files(home.data());
    for (const auto& id : charts) files.Save(files.Load(id).value(), id);
    files.Save(files.Load("manage").value(), "manage");
    EXPECT_EQ(Leftovers(home.data()), 0);
}

// A small disk of its own, mounted over a fresh home for the test and unmounted afterwards.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        if (::geteuid() != 0) {
            why_ = "mounting a small disk needs root (the test mounts a 256 KiB tmpfs over its home)";
            return;
        }
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
            why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Fills the disk up to `leave` bytes with a file of its own; returns false if it cannot.
    bool Fill(std::size_t leave) {
        const fs::path filler = at_ / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string block(4096, 'x');
        std::size_t written = 0;
        for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}})
            for (;;) {
                const ssize_t n = ::write(fd, block.data(), chunk);
                if (n <= 0) break;
                written += static_cast<std::size_t>(n);
            }
        // Give back what should stay free.
        const bool ok = ::ftruncate(fd, static_cast<off_t>(written > leave ? written - leave : 0)) == 0;
        ::close(fd);
        return ok;
    }
    void Free() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

constexpr const char* kDiskFull =
    "Your change could not be saved: the disk is full. It will be lost when the app closes.";

std::vector<std::string> WarningsShown(const Log::Capture& log) {
    std::vector<std::string> out;
    const std::string prefix = "Displaying warning: ";
    for (const auto& e : log.Entries())
        if (e.message.rfind(prefix, 0) == 0) out.push_back(e.message.substr(prefix.size()));
    return out;
}

// Closes the warning panel with its button and lets it fade out.
bool DismissWarning(ChartApp& app) {
    Engine::Object* ok = app.rt->FindObject("InfoCanvas/InfoPanel/Card/OkButton");
    if (!ok || !app.Tap(*ok)) return false;
    app.rt->RunFor(1.5);
    return true;
}

// A star tap on a full disk: the save fails with an error in the log, the parent is told once
// for the spell, the previous save stays in force, and once there is room again the next tap
// saves (the taps made meanwhile with it).
TEST(CrashSafety, FullDiskKeepsThePreviousSaveAndTheAppGoesOn) {
    TestSupport::TempHome home;
    SmallDisk disk(home.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    {
        FileDataHandler files = Files(home.data());
        files.Save(ManageRecord(kChartRows), "manage");
        files.Save(ChartRecord("1", kChartRows), "1");
    }
    ChartApp app;
    app.Start();
    // The start's online-services check reports on a worker thread (an error on a plain
    // desktop); it must be over before the log is read for the save's errors alone.
    if (auto client = Engine::FirebaseClient::Current()) client->WaitIdle();
    ASSERT_TRUE(app.OpenChart("1"));
    auto record = app.Record();
    ASSERT_TRUE(record);
    std::uint64_t n = 0;
    auto tapNext = [&] {
        const int bit = std::countr_zero(n + 1);
        auto* cell = app.Cell(CounterRow(*record, bit).taskId, bit % 7);
        ASSERT_NE(cell, nullptr);
        for (int frame = 0; frame < 120 && !app.events->Reaches(cell->object()); ++frame) app.rt->Frame();
        ASSERT_TRUE(app.Tap(cell->object()));
        ++n;
    };
    auto onDisk = [&]() -> std::optional<std::uint64_t> {
        auto loaded = Files(home.data()).Load("1", true);
        return loaded ? CounterOf(*loaded) : std::nullopt;
    };
    const fs::path profileDir = home.data() / "1";

    tapNext();
    ASSERT_EQ(onDisk(), n);
    // No room at all, then room for part of the file: the temp file fills up half-way.
    for (std::size_t room : {std::size_t{0}, std::size_t{4096}, std::size_t{8192}}) {
        SCOPED_TRACE("room " + std::to_string(room));
        const std::uint64_t saved = n;
        ASSERT_TRUE(disk.Fill(room));
        {
            Log::Capture log;
            tapNext();
            app.rt->RunFor(0.5);
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Error occured when trying to save data to file"));
            EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Text();
            // The parent is told why, in plain words, once for the whole failing spell.
            const std::vector<std::string> told{kDiskFull};
            EXPECT_EQ(WarningsShown(log), told);
            ASSERT_TRUE(DismissWarning(app));
            tapNext();
            EXPECT_EQ(WarningsShown(log), told) << "a second failing save warned again";
        }
        EXPECT_EQ(onDisk(), saved);
        EXPECT_EQ(CounterOf(Files(home.data()).ReadFile(profileDir / "data.json.bak").value().value()), saved);
        EXPECT_EQ(Leftovers(home.data()), 0) << "a failed write leaves its temp file behind";

        disk.Free();
        Log::Capture log;
        tapNext();
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
        EXPECT_EQ(onDisk(), n) << "the tap after the disk had room again did not save";
    }
}

}  // namespace
