/*
 * Takes charts through edits, deletions, new weeks, broken-off syncs and simultaneous ones, and
 * checks that the devices end up holding the same, whichever kind of server stands between them.
 * Each test gets a fresh server and two homes, A and B, that meet only through it. A typical test
 * puts a chart on both with Shared, changes it on either side without syncing, then lets Settle
 * bring the two together and looks at what is left. The helpers assert fatally, which ends only
 * the helper, so a test that goes on afterwards wraps the call in ASSERT_NO_FATAL_FAILURE.
 */
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include "sync/SyncHomes.h"

namespace SyncTests {
namespace {

using Outcome = SyncReport::Outcome;
using Given = std::pair<std::string, int>;  // task id, day

// The two-device scenarios against each WebDAV server Debian ships: every one started by the
// test on loopback, with its own ways (see DavKind).
class EveryServer : public ::testing::TestWithParam<DavKind> {
protected:
    // A skip leaves server, a and b null; gtest then does not run the test body. The server comes
    // first because its constructor returns only once the port answers, and the homes need its
    // URL.
    void SetUp() override {
        const std::string why = DavServer::Unavailable(GetParam());
        if (!why.empty()) GTEST_SKIP() << why;
        server = std::make_unique<DavServer>(GetParam());
        a = std::make_unique<Home>("A", server->Url());
        b = std::make_unique<Home>("B", server->Url());
    }

    static void Synced(Home& h) {
        const SyncReport r = h.Sync();
        ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    }
    // Both sync until neither has anything to tell the other, and then hold the same.
    void Settle() {
        // A goes twice: its first sync cannot see what B has yet to send. With brush on A and bed
        // on B, the server holds brush after the first sync and both after B's, and A gets bed in
        // the third.
        for (Home* h : {a.get(), b.get(), a.get()}) ASSERT_NO_FATAL_FAILURE(Synced(*h));
        EXPECT_EQ(a->Snapshot(), b->Snapshot());
        // With both equal, a further sync must send nothing; a merge that kept rewriting charts
        // would show here. The message's front() is evaluated only when the check fails, so never
        // on an empty list.
        for (Home* h : {b.get(), a.get()}) {
            const SyncReport r = h->Sync();
            EXPECT_TRUE(r.uploaded.empty()) << r.uploaded.front();
            EXPECT_TRUE(r.weeksUploaded.empty());
        }
    }
    void Shared(const AppData& chart) {
        a->Save(chart);
        ASSERT_NO_FATAL_FAILURE(Synced(*a));
        ASSERT_NO_FATAL_FAILURE(Synced(*b));
        ASSERT_TRUE(b->Has(chart.profileId));
    }
    // Pairs in a set, so that charts compare by their stars alone, whatever the order of their
    // tasks. The chart must have its addedTasksList.
    static std::set<Given> StarsOf(const AppData& d) {
        std::set<Given> out;
        for (const Task& t : *d.addedTasksList)
            for (int day = 0; day < 7; ++day)
                if (Star(d, t.taskId, day)) out.insert({t.taskId, day});
        return out;
    }

    // Declared before the homes, so it is destroyed after them.
    std::unique_ptr<DavServer> server;
    std::unique_ptr<Home> a, b;
};

TEST_P(EveryServer, AChartMadeOnOneDeviceReachesTheOther) {
    a->Save(Chart("1", "Ann"));
    a->Save(Chart("2", "Ben"));
    ASSERT_NO_FATAL_FAILURE(Synced(*a));
    const SyncReport down = b->Sync();
    ASSERT_EQ(down.outcome, Outcome::Synced) << down.message;
    EXPECT_EQ(down.downloaded, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(b->Load("2").profileName, "Ben");
    EXPECT_EQ(ServerRecord(*server, "1")->profileName, "Ann");
    Settle();
}

TEST_P(EveryServer, StarsGivenOnBothDevicesBothStand) {
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
    a->Edit("1", [](AppData& d) { SetStar(d, "brush", 0); });
    b->Edit("1", [](AppData& d) { SetStar(d, "bed", 3); });
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(StarsOf(b->Load("1")), (std::set<Given>{{"brush", 0}, {"bed", 3}}));
}

TEST_P(EveryServer, AChartDeletedOnOneDeviceGoesFromTheOther) {
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("2", "Ben")));
    // B's star is given before B hears of the deletion. A syncs first, so B meets the deletion
    // with an unsent edit in hand: the deletion wins and the edit does not bring the chart back.
    a->files().Delete("1");
    b->Edit("1", [](AppData& d) { SetStar(d, "brush", 3); });
    ASSERT_NO_FATAL_FAILURE(Synced(*a));
    const SyncReport r = b->Sync();
    ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    EXPECT_EQ(r.deletedHere, std::vector<std::string>{"1"});
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(b->Has("1"));
    EXPECT_TRUE(b->Has("2"));
    EXPECT_EQ(Http("GET", server->Url() + "/Larkspur/1/data.json").status, 404);
    // A second deletion spreads as well (the list of deletions changed again).
    b->files().Delete("2");
    // This time the deletion starts on B, so A learns of it only in the last of Settle's first
    // three syncs.
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(a->Has("2"));
}

TEST_P(EveryServer, ANewWeekOnBothDevicesKeepsBothWeeks) {
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
    const auto monday = Engine::LocalDateTime::FromParts(2026, 3, 2, 8);
    a->Edit("1", [](AppData& d) { SetStar(d, "brush", 1); });
    a->NewWeek("1", monday);
    b->Edit("1", [](AppData& d) { SetStar(d, "read", 2); });
    // The two weeks end on 2 and 9 March, so neither may replace the other, and the checks below
    // expect them in order of their end.
    b->NewWeek("1", monday.AddDays(7));
    ASSERT_NO_FATAL_FAILURE(Settle());
    const auto weeks = a->Weeks("1");
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].ended, monday);
    EXPECT_EQ(weeks[1].ended, monday.AddDays(7));
}

TEST_P(EveryServer, AThousandChartsGoAcrossAndOnlyAChangedOneGoesUpAgain) {
    for (int i = 1; i <= 1000; ++i) a->Save(Chart(std::to_string(i), "Child " + std::to_string(i)));
    const SyncReport first = a->Sync();
    ASSERT_EQ(first.outcome, Outcome::Synced) << first.message;
    EXPECT_EQ(first.uploaded.size(), 1000u);
    const SyncReport down = b->Sync();
    ASSERT_EQ(down.outcome, Outcome::Synced) << down.message;
    EXPECT_EQ(down.downloaded.size(), 1000u);
    ASSERT_NO_FATAL_FAILURE(Synced(*a));
    b->Edit("617", [](AppData& d) { SetStar(d, "read", 3); });
    const SyncReport one = b->Sync();
    ASSERT_EQ(one.outcome, Outcome::Synced) << one.message;
    EXPECT_EQ(one.uploaded, std::vector<std::string>{"617"});
    const SyncReport there = a->Sync();
    EXPECT_EQ(there.downloaded, std::vector<std::string>{"617"});
    EXPECT_TRUE(Star(a->Load("617"), "read", 3));
}

TEST_P(EveryServer, AServerStoppedMidSyncLosesNothing) {
    // The number serves twice: as the request to stop before and as the day of the stars, so the
    // second round gives new stars and must stay below 7.
    for (int stopAt : {2, 5}) {
        SCOPED_TRACE("stopped before request " + std::to_string(stopAt));
        ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
        a->Edit("1", [&](AppData& d) { SetStar(d, "brush", stopAt); });
        a->Save(Chart("2", "Ben"));
        b->Edit("1", [&](AppData& d) { SetStar(d, "bed", stopAt); });
        // B's star is on the server before A's sync is cut, so A has something to merge as well as
        // to send.
        ASSERT_NO_FATAL_FAILURE(Synced(*b));
        const SyncReport cut = SyncThrough(*a, [&](InterposedClient& c) {
            c.before = [&](int n, const std::string&, const std::string&) {
                if (n == stopAt) server->Stop();
            };
        });
        // Same port and files as before, so the homes' URL still holds and whatever the cut sync
        // had written is still there.
        server->Start();
        EXPECT_EQ(cut.outcome, Outcome::Offline);
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_TRUE(Star(b->Load("1"), "brush", stopAt));
        EXPECT_TRUE(Star(b->Load("1"), "bed", stopAt));
        EXPECT_TRUE(b->Has("2"));
    }
}

// The data tool's sync of A killed at moments through a sync, with stars given on both between.
TEST_P(EveryServer, ASyncKilledAnywhereLosesNoStar) {
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("2", "Ben")));
    std::set<Given> given;
    std::mt19937 rng(7);
    b->lockLeaseSeconds = 1;  // B syncs only while A's sync is not running
    const std::vector<std::string> tasks = {"brush", "bed", "read"};
    for (int i = 0; i < 12; ++i) {
        // Task and day repeat together only after 21 steps, so the 12 stars all differ: step 3 is
        // brush on day 3, step 7 is bed on day 0. B gives the brush stars, A the others.
        const Given star{tasks[static_cast<std::size_t>(i) % 3], i % 7};
        Home& h = i % 3 == 0 ? *b : *a;
        h.Edit(i % 2 ? "1" : "2", [&](AppData& d) { SetStar(d, star.first, star.second); });
        given.insert(star);
        if (&h == b.get()) {
            ASSERT_NO_FATAL_FAILURE(Synced(*b));
        }
        const pid_t pid = StartToolSync(a->path());
        // Up to 40 ms, from a fixed seed; where in the sync the kill lands still depends on the
        // machine.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, 40000)(rng)));
        ::kill(pid, SIGKILL);
        // Waited for before the next round edits A's files.
        WaitTool(pid);
    }
    ASSERT_EQ(WaitTool(StartToolSync(a->path())), 0);
    ASSERT_NO_FATAL_FAILURE(Settle());
    // The set of given stars does not say which chart each went to, so both charts are pooled. As
    // no pair is given twice, one chart cannot hide a loss in the other.
    std::set<Given> held = StarsOf(a->Load("1"));
    for (const Given& g : StarsOf(a->Load("2"))) held.insert(g);
    for (const Given& g : given) EXPECT_TRUE(held.count(g)) << g.first << " " << g.second;
}

// Ten devices give ten different stars to one chart and sync at the same moment: every star
// stands on every device.
TEST_P(EveryServer, TenSyncsAtTheSameMomentLoseNoStar) {
    std::vector<std::unique_ptr<Home>> homes;
    ASSERT_NO_FATAL_FAILURE(Shared(Chart("1", "Ann")));
    for (int i = 0; i < 10; ++i) {
        homes.push_back(std::make_unique<Home>("D" + std::to_string(i), server->Url()));
        // Each device needs the chart before it can edit it.
        ASSERT_NO_FATAL_FAILURE(Synced(*homes.back()));
    }
    std::set<Given> given;
    const std::vector<std::string> tasks = {"brush", "bed", "read"};
    for (int i = 0; i < 10; ++i) {
        const Given star{tasks[static_cast<std::size_t>(i) % 3], i % 7};
        homes[static_cast<std::size_t>(i)]->Edit("1", [&](AppData& d) { SetStar(d, star.first, star.second); });
        given.insert(star);
    }
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    std::vector<SyncReport> reports(homes.size());
    for (std::size_t i = 0; i < homes.size(); ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until all ten have, so that the syncs really
            // overlap.
            ++ready;
            while (ready.load() < static_cast<int>(homes.size())) std::this_thread::yield();
            // The vector has its full size before the threads start and each writes only its own
            // slot, so no lock is needed; it is read after the joins.
            reports[i] = homes[i]->Sync();
        });
    for (auto& t : threads) t.join();
    for (const SyncReport& r : reports) EXPECT_NE(r.outcome, Outcome::Refused) << r.message;
    // Each syncs again (one that found another syncing goes now), then each once more.
    for (int round = 0; round < 2; ++round) {
        // In the first round an early device may sync before a later one has sent its star; the
        // second round brings those back to it.
        for (auto& h : homes) ASSERT_NO_FATAL_FAILURE(Synced(*h));
    }
    // Equality, so a star nobody gave fails as well as a lost one.
    for (auto& h : homes) EXPECT_EQ(StarsOf(h->Load("1")), given);
}

// The names become part of the test names, so KindName must give each kind a different one of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Debian, EveryServer,
                         ::testing::Values(DavKind::Apache, DavKind::Lighttpd, DavKind::Nginx, DavKind::Rclone,
                                           DavKind::Chezdav),
                         [](const ::testing::TestParamInfo<DavKind>& info) { return KindName(info.param); });

}  // namespace
}  // namespace SyncTests
