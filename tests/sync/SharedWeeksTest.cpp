#include <atomic>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "app/persistence/DataManager.h"
#include "app/sync/SyncHandOver.h"
#include "engine/core/Runtime.h"
#include "engine/store/Paths.h"
#include "sync/TwoHomes.h"

namespace SyncTests {
namespace {

using Engine::LocalDateTime;
using Larkspur::DataPersistence::ArchivedRow;

using Given = std::pair<std::string, int>;  // task id, day (0 is Monday)

LocalDateTime At(int month, int day, int hour) { return LocalDateTime::FromParts(2026, month, day, hour); }

std::set<Given> StarsOf(const ArchivedWeek& week) {
    std::set<Given> out;
    for (const ArchivedRow& row : week.rows)
        for (int d = 0; d < 7; ++d)
            if (row.days[static_cast<std::size_t>(d)]) out.insert({row.taskId, d});
    return out;
}

void WriteRaw(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The server's past weeks of a chart, read over plain HTTP; nothing when they are missing or
// do not read.
std::optional<WeekHistory> ServerWeeks(const DavServer& server, const std::string& id) {
    const HttpAnswer a = Http("GET", server.Url() + "/Larkspur/" + id + "/weeks.json");
    if (a.status != 200) return std::nullopt;
    auto read = WeekArchive::Parse(a.body);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

// The app's own "Reset all data" on a home (the data manager's reset, as Settings runs it).
void ResetAllData(Home& home) {
    const fs::path previous = Engine::Paths::Home();
    Engine::Paths::SetHome(home.path());
    {
        Engine::Runtime runtime;
        Larkspur::DataPersistence::DataManager* manager = nullptr;
        runtime.sceneManager().AddScene("Start", [&](Engine::Scene& s) {
            manager = &s.CreateObject("Managers").AddComponent<Larkspur::DataPersistence::DataManager>();
        });
        runtime.Start();
        manager->ResetApp();
    }
    Engine::Paths::SetHome(previous);
}

// A sync with the account the home had (as the app's worker holds it), whatever the home now has.
SyncReport SyncWith(Home& home, const SyncAccount& account, const std::function<void(InterposedClient&)>& setUp) {
    Larkspur::Sync::CurlDavClient curl(account);
    InterposedClient client(curl);
    setUp(client);
    Larkspur::Sync::FileLocalRecords local(home.files());
    Larkspur::Sync::SyncEngine engine(SyncAccount::SyncDir(home.path()), client, local, [](int) {});
    return engine.Run();
}

// A new week on A while B gives a star: the week A kept ends on both as A kept it, and B's star
// stays in the live chart, where it counts for the new week.
TEST_F(TwoHomes, ANewWeekOnOneDeviceWhileTheOtherGivesAStarEndsTheSameOnBoth) {
    AppData chart = Chart("1", "Ann");
    SetStar(chart, "brush", 0);
    SetStar(chart, "bed", 1);
    Shared(chart);
    a->NewWeek("1", At(12, 21, 8));
    b->Edit("1", [](AppData& d) { SetStar(d, "read", 2); });
    Settle();
    for (Home* h : {a.get(), b.get()}) {
        const auto weeks = h->Weeks("1");
        ASSERT_EQ(weeks.size(), 1u);
        EXPECT_EQ(weeks[0].ended, At(12, 21, 8));
        EXPECT_EQ(StarsOf(weeks[0]), (std::set<Given>{{"brush", 0}, {"bed", 1}}));
        const AppData live = h->Load("1");
        EXPECT_FALSE(Star(live, "brush", 0));
        EXPECT_TRUE(Star(live, "read", 2));
    }
    const auto onServer = ServerWeeks(*server, "1");
    ASSERT_TRUE(onServer);
    ASSERT_EQ(onServer->weeks.size(), 1u);
    EXPECT_EQ(StarsOf(onServer->weeks[0]), (std::set<Given>{{"brush", 0}, {"bed", 1}}));
    EXPECT_TRUE(Star(*ServerRecord(*server, "1"), "read", 2));
}

// A week kept on A while A's sync downloads B's weeks (the app's new week on the frame loop, the
// sync on its worker) is neither lost nor taken as agreed: the next sync sends it.
TEST_F(TwoHomes, AWeekKeptWhileTheSyncRunsIsSentByTheNext) {
    AppData chart = Chart("1", "Ann");
    SetStar(chart, "bed", 2);
    Shared(chart);
    b->NewWeek("1", At(12, 14, 8));
    ASSERT_EQ(b->Sync().outcome, Outcome::Synced);
    bool kept = false;
    const SyncReport r = SyncThrough(*a, [&](InterposedClient& c) {
        c.before = [&](int, const std::string& method, const std::string& path) {
            if (method != "GET" || path != "1/weeks.json" || kept) return;
            kept = true;
            a->Edit("1", [](AppData& d) { SetStar(d, "read", 0); });
            a->NewWeek("1", At(12, 21, 8));
        };
    });
    ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    ASSERT_TRUE(kept);
    EXPECT_EQ(a->Weeks("1").size(), 2u);
    const SyncReport next = a->Sync();
    EXPECT_EQ(next.weeksUploaded, std::vector<std::string>{"1"});
    Settle();
    ASSERT_EQ(b->Weeks("1").size(), 2u);
    EXPECT_EQ(StarsOf(b->Weeks("1")[1]), (std::set<Given>{{"read", 0}}));
    EXPECT_EQ(ServerWeeks(*server, "1")->weeks.size(), 2u);
}

// Each device keeps a week before either synced.
TEST_F(TwoHomes, WeeksKeptOnBothDevicesAreUnitedOnBoth) {
    struct Kept {
        LocalDateTime ended;
        std::set<Given> stars;
    };
    struct Case {
        const char* name;
        Kept onA, onB;
        std::vector<Kept> expected;
    };
    const Case cases[] = {
        {"different weeks",
         {At(12, 14, 8), {{"brush", 0}}},
         {At(12, 21, 8), {{"bed", 1}}},
         {{At(12, 14, 8), {{"brush", 0}}}, {At(12, 21, 8), {{"bed", 1}}}}},
        // Monday morning on A, Sunday evening on B: the same calendar week, kept once, ending
        // at the later reset, with every star of both.
        {"the same week reset on both",
         {At(12, 21, 7), {{"brush", 0}, {"bed", 2}}},
         {At(12, 20, 21), {{"brush", 0}, {"read", 5}}},
         {{At(12, 21, 7), {{"brush", 0}, {"bed", 2}, {"read", 5}}}}},
        {"the same moment",
         {At(12, 21, 9), {{"brush", 3}}},
         {At(12, 21, 9), {{"bed", 3}}},
         {{At(12, 21, 9), {{"brush", 3}, {"bed", 3}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Shared(Chart("1", "Ann"));
        const std::pair<Home*, const Kept*> sides[] = {{a.get(), &c.onA}, {b.get(), &c.onB}};
        for (const auto& side : sides) {
            Home* home = side.first;  // a lambda cannot capture a structured binding with clang 14
            const Kept* kept = side.second;
            home->Edit("1", [&](AppData& d) {
                for (const auto& [task, day] : kept->stars) SetStar(d, task, day);
            });
            home->NewWeek("1", kept->ended);
        }
        Settle();
        const auto onServer = ServerWeeks(*server, "1");
        ASSERT_TRUE(onServer);
        for (const auto& weeks : {a->Weeks("1"), b->Weeks("1"), onServer->weeks}) {
            ASSERT_EQ(weeks.size(), c.expected.size());
            for (std::size_t i = 0; i < weeks.size(); ++i) {
                EXPECT_EQ(weeks[i].ended, c.expected[i].ended) << i;
                EXPECT_EQ(StarsOf(weeks[i]), c.expected[i].stars) << i;
                EXPECT_EQ(weeks[i].starsGiven, static_cast<int>(c.expected[i].stars.size())) << i;
            }
        }
        for (int day = 0; day < 7; ++day) EXPECT_FALSE(Star(a->Load("1"), "brush", day)) << "the new week is clear";
    }
}

// A damaged weeks file on one side: this device's archive rolls back (or starts anew) as it does
// at any load and the server's weeks fill it again; a damaged copy on the server is replaced by
// the weeks the devices hold. The damage reaches neither the server nor the other device.
TEST_F(TwoHomes, DamagedWeeksOnOneSideDoNotSpread) {
    const std::string damage = "{\"weeks\": [{\"ended\": \"2026-12-21T08";
    struct Case {
        const char* name;
        bool file, backup, onServer;
    };
    const Case cases[] = {
        {"this device's file, its backup sound", true, false, false},
        {"this device's file and backup", true, true, false},
        {"the server's copy", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AppData chart = Chart("1", "Ann");
        SetStar(chart, "bed", 4);
        Shared(chart);
        a->NewWeek("1", At(12, 21, 8));
        Settle();
        ASSERT_EQ(b->Weeks("1").size(), 1u);
        if (c.file) WriteRaw(a->Archive("1").FilePath(), damage);
        if (c.backup) WriteRaw(a->Archive("1").BackupPath(), damage);
        if (c.onServer) {
            ASSERT_EQ(Http("PUT", server->Url() + "/Larkspur/1/weeks.json", damage).status / 100, 2);
        }
        Settle();
        for (Home* h : {a.get(), b.get()}) {
            const auto weeks = h->Weeks("1");
            ASSERT_EQ(weeks.size(), 1u);
            EXPECT_EQ(StarsOf(weeks[0]), (std::set<Given>{{"bed", 4}}));
        }
        const std::string served = Http("GET", server->Url() + "/Larkspur/1/weeks.json").body;
        EXPECT_NE(served, damage);
        const auto onServer = ServerWeeks(*server, "1");
        ASSERT_TRUE(onServer);
        EXPECT_EQ(onServer->weeks.size(), 1u);
        // The archive's own rules: a file that does not read is kept aside when nothing rolls it back.
        EXPECT_EQ(fs::exists(a->Archive("1").FilePath().string() + ".damaged"), c.backup);
    }
}

// A deleted chart takes its past weeks with it from the server and from the other device; a
// chart moved to a free id (made on both with the same id) takes its own.
TEST_F(TwoHomes, PastWeeksGoWithTheirChartWhenItIsDeletedOrMoved) {
    for (const char* id : {"1", "2"}) {
        AppData chart = Chart(id, std::string("Child ") + id);
        SetStar(chart, "brush", 1);
        Shared(chart);
        a->NewWeek(id, At(12, 21, 8));
    }
    Settle();
    ASSERT_TRUE(ServerWeeks(*server, "1"));
    a->files().Delete("1");
    Settle();
    EXPECT_EQ(Http("GET", server->Url() + "/Larkspur/1/weeks.json").status, 404);
    EXPECT_FALSE(fs::exists(b->files().ProfileDirectory("1")));
    EXPECT_EQ(b->Weeks("2").size(), 1u);

    SetUp();
    a->Save(Chart("1", "Ann"));
    a->NewWeek("1", At(12, 14, 8));
    b->Save(Chart("1", "Ben"));
    b->Edit("1", [](AppData& d) { SetStar(d, "read", 6); });
    b->NewWeek("1", At(12, 21, 8));
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    ASSERT_EQ(b->Sync().moved.size(), 1u);
    Settle();
    for (Home* h : {a.get(), b.get()}) {
        ASSERT_EQ(h->Load("2").profileName, "Ben");
        const auto ann = h->Weeks("1"), ben = h->Weeks("2");
        ASSERT_EQ(ann.size(), 1u);
        EXPECT_EQ(ann[0].ended, At(12, 14, 8));
        ASSERT_EQ(ben.size(), 1u);
        EXPECT_EQ(StarsOf(ben[0]), (std::set<Given>{{"read", 6}}));
    }
}

// "Reset all data" on A forgets A's sharing: nothing is deleted on the server or on B, not by a
// sync begun after the reset with the account it held, nor by one the reset cut short; A
// connected again downloads the family's charts and their weeks.
TEST_F(TwoHomes, AResetForgetsTheDevicesSharingAndDeletesNothingElsewhere) {
    for (int resetBefore : {0, 2}) {
        SCOPED_TRACE(resetBefore ? "the reset cuts a sync short" : "a sync after the reset");
        SetUp();
        AppData first = Chart("1", "Ann");
        SetStar(first, "bed", 0);
        Shared(first);
        Shared(Chart("2", "Ben"));
        a->NewWeek("1", At(12, 21, 8));
        Settle();
        b->Edit("1", [](AppData& d) { SetStar(d, "read", 3); });
        ASSERT_EQ(b->Sync().outcome, Outcome::Synced);  // A's next sync fetches chart 1 first

        const SyncAccount held = *SyncAccount::Load(a->path());
        if (resetBefore == 0) ResetAllData(*a);
        const SyncReport r = SyncWith(*a, held, [&](InterposedClient& c) {
            c.before = [&](int n, const std::string&, const std::string&) {
                if (n == resetBefore) ResetAllData(*a);
            };
        });
        EXPECT_EQ(r.outcome, SyncReport::Outcome::Refused);
        EXPECT_FALSE(fs::exists(SyncAccount::SyncDir(a->path())));
        EXPECT_TRUE(a->Snapshot().empty()) << "nothing comes back to the reset home";

        const SyncReport fromB = b->Sync();
        ASSERT_EQ(fromB.outcome, Outcome::Synced) << fromB.message;
        EXPECT_TRUE(fromB.deletedHere.empty());
        EXPECT_TRUE(b->Has("1") && b->Has("2"));
        EXPECT_EQ(b->Weeks("1").size(), 1u);
        EXPECT_TRUE(ServerRecord(*server, "1") && ServerRecord(*server, "2"));
        EXPECT_TRUE(ServerWeeks(*server, "1"));
        EXPECT_EQ(Http("GET", server->Url() + "/Larkspur/deleted.json").status, 404);

        ASSERT_TRUE(SyncAccount::Save(a->path(), held, true));
        const SyncReport again = a->Sync();
        ASSERT_EQ(again.outcome, Outcome::Synced) << again.message;
        EXPECT_EQ(again.downloaded, (std::vector<std::string>{"1", "2"}));
        Settle();
        EXPECT_TRUE(Star(a->Load("1"), "read", 3));
        EXPECT_EQ(a->Weeks("1").size(), 1u);
    }
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

// The app's records on the frame loop's side of a sync, over a home's files (as the app's
// persistence manager keeps them).
class FileFrameRecords : public Larkspur::Sync::FrameRecords {
public:
    explicit FileFrameRecords(FileDataHandler& handler) : handler_(handler) {}
    std::optional<std::map<std::string, AppData>> Snapshot() override {
        std::map<std::string, AppData> records;
        for (auto [id, d] : handler_.LoadAllProfiles()) {
            d.profileId = id;
            records.emplace(id, d);
        }
        return records;
    }
    Outcome Replace(const std::string& id, const std::optional<AppData>& expected,
                    const std::optional<AppData>& record) override {
        Larkspur::Sync::FileLocalRecords files(handler_);
        Outcome outcome;
        if (files.Replace(id, expected, record)) {
            outcome.kind = Outcome::Kind::Replaced;
        } else {
            outcome.kind = Outcome::Kind::Changed;
            outcome.current = files.Read(id);
        }
        return outcome;
    }
    WeekHistory LoadWeeks(const std::string& id) override { return WeekArchive(handler_.ProfileDirectory(id)).Load(); }
    bool UpdateWeeks(const std::string& id, const std::function<void(WeekHistory&)>& change) override {
        if (!handler_.Load(id, true)) return false;
        return WeekArchive(handler_.ProfileDirectory(id)).Update(change).ok();
    }

private:
    FileDataHandler& handler_;
};

// A chart deleted on the frame loop while the app's sync brings its past weeks down gets no
// folder back holding only weeks.json: whether it stands is asked of the home as it is then,
// on the frame loop, where the weeks are written.
TEST_F(TwoHomes, AChartDeletedHereWhileItsWeeksComeDownGetsNoFolderBack) {
    Shared(Chart("1", "Ann"));
    Shared(Chart("2", "Ben"));
    b->Edit("1", [](AppData& d) { SetStar(d, "brush", 2); });
    b->NewWeek("1", At(3, 2, 8));
    ASSERT_EQ(b->Sync().outcome, Outcome::Synced);

    FileFrameRecords frame(a->files());
    Larkspur::Sync::SyncHandOver handOver(nullptr, a->path() / "data");
    std::atomic<bool> done{false};
    std::thread frameLoop([&] {
        while (!done.load()) {
            handOver.Serve(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto account = SyncAccount::Load(a->path());
    Larkspur::Sync::CurlDavClient curl(*account);
    InterposedClient client(curl);
    bool deleted = false;
    client.before = [&](int, const std::string& method, const std::string& path) {
        if (method == "GET" && path == "1/weeks.json" && !deleted) {
            deleted = true;
            a->files().Delete("1");  // the parent deletes the chart meanwhile
        }
    };
    Larkspur::Sync::SyncEngine engine(SyncAccount::SyncDir(a->path()), client, handOver, [](int) {});
    engine.lockLeaseSeconds = a->lockLeaseSeconds;
    const SyncReport r = engine.Run();
    done = true;
    frameLoop.join();
    ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(a->Has("1"));
    EXPECT_FALSE(fs::exists(a->files().ProfileDirectory("1"))) << "the deleted chart's folder came back";
    EXPECT_TRUE(a->Has("2"));
    // The deletion goes to the server and the other device at the next syncs.
    Settle();
    EXPECT_FALSE(b->Has("1"));
}

}  // namespace
}  // namespace SyncTests
