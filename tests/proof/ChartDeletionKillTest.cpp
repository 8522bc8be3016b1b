// A chart's deletion killed at random moments: afterwards the chart is either whole (its record
// and every past week) or gone (not listed, nothing of it left where a chart of the same id
// would find it), never half.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/persistence/WeekArchive.h"
#include "engine/device/LocalDateTime.h"
#include "engine/store/Log.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::Tasks::Task;

FileDataHandler Files(const fs::path& data) {
    return FileDataHandler(data, std::string(PersistenceConfig::kSaveFileName), PersistenceConfig::kUseEncryption);
}

// Chart "1" with a row of stars, saved twice (so it has its backup), and three past weeks.
void SeedChart(const fs::path& data) {
    AppData chart;
    chart.profileId = "1";
    chart.profileName = "Mia";
    Task row;
    row.taskId = "t1";
    row.taskName = "Tidy";
    row.mondayStar = true;
    chart.addedTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{row});
    chart.createdTasksList = std::make_shared<std::vector<Task>>();
    Files(data).Save(chart, "1");
    Files(data).Save(chart, "1");
    const WeekArchive archive(data / "1");
    for (int w = 0; w < 3; ++w) {
        const auto ended = Engine::LocalDateTime::FromParts(2026, 11, 2 + 7 * w, 8, 0);
        ASSERT_TRUE(archive.Append(*WeekArchive::WeekOf(chart, ended.AddDays(-7), ended)));
    }
}

TEST(ChartDeletionKilled, EndsWithTheChartWholeOrGoneNeverHalf) {
    TestSupport::TempHome home;
    const fs::path data = home.data();
    int kills = 0;
    if (const char* k = std::getenv("LARKSPUR_PROOF_KILLS")) kills = std::atoi(k);
    if (kills <= 0) kills = 300;
    std::mt19937 random(20270103);

    // How long a deletion takes here, for the moments the kills are drawn from (the second one:
    // the first pays for what a process does once).
    SeedChart(data);
    Files(data).Delete("1");
    SeedChart(data);
    const auto started = std::chrono::steady_clock::now();
    Engine::Log::Capture deletion;
    Files(data).Delete("1");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_FALSE(Files(data).HasSavedData("1")) << deletion.Text();

    int whole = 0, gone = 0;
    for (int i = 0; i < kills; ++i) {
        fs::remove_all(data);
        fs::create_directories(data);
        SeedChart(data);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char c = 0;
            if (::read(go[0], &c, 1) != 1) ::_exit(2);
            Files(data).Delete("1");
            ::_exit(0);
        }
        ::close(go[0]);
        const auto wait = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, 2 * std::max<long>(took.count(), 50))(random));
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        std::this_thread::sleep_for(wait);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(go[1]);

        // The app starts again on what the kill left.
        Engine::Log::Capture log;
        const auto profiles = Files(data).LoadAllProfiles();
        SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(wait.count()) + " us");
        if (profiles.Contains("1")) {
            ++whole;
            const auto record = Files(data).Load("1", true);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->profileName, "Mia");
            EXPECT_EQ(WeekArchive(data / "1").Load().weeks.size(), 3u) << "the chart came back without its past weeks";
        } else {
            ++gone;
            EXPECT_FALSE(fs::exists(data / "1" / WeekArchive::kFileName))
                << "the deleted chart's past weeks are left for a new chart of its id";
            // A new chart of the same id starts with no past weeks.
            EXPECT_TRUE(WeekArchive(data / "1").Load().weeks.empty());
        }
        if (HasFailure()) break;
    }
    std::printf("%d kills: %d charts whole, %d deleted (a deletion takes about %lld us here)\n", kills, whole, gone,
                static_cast<long long>(took.count()));
}

}  // namespace
