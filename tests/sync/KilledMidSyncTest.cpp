#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Outcome = SyncReport::Outcome;
using Clock = std::chrono::steady_clock;

// The data tool's sync of A is killed with SIGKILL at random moments while both homes keep
// changing: stars on either device, now and then a new week on either (its week kept in the
// chart's past weeks), and now and then a chart made on both with the same id. Afterwards
// nothing given on either device is lost (each star is in its chart or in one of the chart's
// past weeks), no week kept is lost, no chart is doubled, and the two homes (records and past
// weeks) are equal after the next syncs.
TEST(KilledMidSync, NothingIsLostAndTheHomesAgreeAfterTheNextSync) {
    const std::string why = DavServer::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const char* seedText = std::getenv("LARKSPUR_SYNC_SEED");
    const char* killsText = std::getenv("LARKSPUR_SYNC_KILLS");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                   : std::random_device{}();
    const int kills = killsText ? std::atoi(killsText) : 100;
    std::cout << "seed " << seed << " (LARKSPUR_SYNC_SEED repeats the run)\n";
    std::mt19937 rng(seed);

    DavServer server;
    Home a("A", server.Url()), b("B", server.Url());
    // B syncs only while A's sync is not running: a lock A's killed sync left is A's no more.
    b.lockLeaseSeconds = 1;
    // The stars given on either device, by chart name: none may be lost.
    std::map<std::string, std::set<std::pair<std::string, int>>> given;
    std::vector<std::string> names = {"Ann", "Ben", "Cas", "Dee", "Eve"};
    for (std::size_t i = 0; i < names.size(); ++i) a.Save(Chart(std::to_string(i + 1), names[i]));
    ASSERT_EQ(a.Sync().outcome, Outcome::Synced);
    ASSERT_EQ(b.Sync().outcome, Outcome::Synced);

    const std::vector<std::string> tasks = {"brush", "bed", "read"};
    auto giveStar = [&](Home& h) {
        const auto profiles = h.files().LoadAllProfiles();
        std::vector<std::string> ids;
        for (const auto& [id, d] : profiles) ids.push_back(id);
        const std::string id = ids[rng() % ids.size()];
        const std::string& task = tasks[rng() % tasks.size()];
        const int day = static_cast<int>(rng() % 7);
        h.Edit(id, [&](AppData& d) {
            SetStar(d, task, day);
            given[d.profileName].insert({task, day});
        });
    };
    // The end of each week kept, by chart name; each new week a calendar week of its own.
    std::map<std::string, std::set<std::int64_t>> kept;
    const Engine::LocalDateTime firstWeek = Engine::LocalDateTime::FromParts(2026, 1, 5, 8);
    auto newWeek = [&](Home& h, int i) {
        const auto profiles = h.files().LoadAllProfiles();
        auto it = profiles.begin();
        std::advance(it, static_cast<long>(rng() % profiles.size()));
        const std::string id = it->first;
        const Engine::LocalDateTime ended = firstWeek.AddDays(7 * i);
        h.NewWeek(id, ended);
        if (!h.Weeks(id).empty() && h.Weeks(id).back().ended == ended)
            kept[h.Load(id).profileName].insert(ended.seconds());
    };
    auto nextFreeId = [](Home& h) {
        for (int n = 1;; ++n)
            if (!h.Has(std::to_string(n))) return std::to_string(n);
    };

    // How long a sync of one changed chart takes here (the median of five), so the kills fall
    // within one. A second's pause first: the server's ETags are weak for a second after a
    // write, and an upload on a weak one waits (that case is timed by the loop, not here).
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::vector<long> timings;
    for (int k = 1; k <= 5; ++k) {
        a.Edit(std::to_string(k), [&](AppData& d) {
            SetStar(d, "brush", k);
            given[d.profileName].insert({"brush", k});
        });
        const auto t0 = Clock::now();
        ASSERT_EQ(WaitTool(StartToolSync(a.path())), 0);
        timings.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
    }
    std::sort(timings.begin(), timings.end());
    const long syncMicros = timings[2];

    int killedRunning = 0;
    for (int i = 0; i < kills; ++i) {
        giveStar(a);
        if (i % 3 == 0) {
            giveStar(b);
            ASSERT_EQ(b.Sync().outcome, Outcome::Synced);
        }
        if (i % 7 == 3) {
            newWeek(i % 2 ? a : b, i);
            if (i % 2 == 0) {
                ASSERT_EQ(b.Sync().outcome, Outcome::Synced);
            }
        }
        if (i % 10 == 5) {
            // A chart made on each device with the same id before either synced.
            const std::string nameA = "A" + std::to_string(i), nameB = "B" + std::to_string(i);
            a.Save(Chart(nextFreeId(a), nameA));
            b.Save(Chart(nextFreeId(b), nameB));
            names.push_back(nameA);
            names.push_back(nameB);
            ASSERT_EQ(b.Sync().outcome, Outcome::Synced);
        }
        const pid_t pid = StartToolSync(a.path());
        const auto delay = std::uniform_int_distribution<long>(0, syncMicros * 3 / 2)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ++killedRunning;
        }
    }

    // The next syncs, run to their end.
    ASSERT_EQ(WaitTool(StartToolSync(a.path())), 0);
    ASSERT_EQ(b.Sync().outcome, Outcome::Synced);
    ASSERT_EQ(a.Sync().outcome, Outcome::Synced);
    ASSERT_EQ(b.Sync().outcome, Outcome::Synced);
    EXPECT_EQ(a.Snapshot(), b.Snapshot());

    std::map<std::string, int> charts;
    for (const auto& [id, d] : a.files().LoadAllProfiles()) ++charts[d.profileName];
    for (const std::string& name : names) EXPECT_EQ(charts[name], 1) << name;
    EXPECT_EQ(charts.size(), names.size());
    int weeksChecked = 0;
    for (const auto& [id, d] : a.files().LoadAllProfiles()) {
        const auto weeks = a.Weeks(id);
        std::set<std::int64_t> ends;
        for (const auto& w : weeks) ends.insert(w.ended.seconds());
        for (const std::int64_t end : kept[d.profileName]) {
            EXPECT_TRUE(ends.count(end)) << d.profileName << " lost the week ending " << end;
            ++weeksChecked;
        }
        for (const auto& [task, day] : given[d.profileName]) {
            bool archived = false;
            for (const auto& w : weeks)
                for (const auto& row : w.rows)
                    archived = archived || (row.taskId == task && row.days[static_cast<std::size_t>(day)]);
            EXPECT_TRUE(Star(d, task, day) || archived) << d.profileName << " " << task << " " << day;
        }
    }
    std::cout << kills << " kills, " << killedRunning << " while the sync ran (a sync takes about " << syncMicros / 1000
              << " ms here), " << names.size() << " charts, " << given.size() << " charts with stars checked, "
              << weeksChecked << " past weeks checked\n";
    EXPECT_GT(killedRunning, kills / 4);  // the kills did fall within syncs
}

}  // namespace
}  // namespace SyncTests
