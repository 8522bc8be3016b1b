#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "sync/TwoHomes.h"

namespace SyncTests {
namespace {

using Outcome = SyncReport::Outcome;

// A's report must name the upload and B's the download, so the chart is seen to travel through the
// server. The snapshots then compare the whole record, not just the name.
TEST_F(TwoHomes, ChartMadeOnOneDeviceReachesTheOtherAndTheServer) {
    a->Save(Chart("1", "Ann"));
    const SyncReport up = a->Sync();
    ASSERT_EQ(up.outcome, Outcome::Synced) << up.message;
    EXPECT_EQ(up.uploaded, std::vector<std::string>{"1"});
    const auto onServer = ServerRecord(*server, "1");
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->profileName, "Ann");

    const SyncReport down = b->Sync();
    ASSERT_EQ(down.outcome, Outcome::Synced) << down.message;
    EXPECT_EQ(down.downloaded, std::vector<std::string>{"1"});
    EXPECT_EQ(b->Load("1").profileName, "Ann");
    EXPECT_EQ(a->Snapshot(), b->Snapshot());
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

using Outcome = SyncReport::Outcome;

// The days are indexes as Star takes them, 0 for Monday to 6 for Sunday.
struct DaysCase {
    const char* name;
    int dayOnA, dayOnB;
};

// Both parents give a star before either synced: the stars of both stand, wherever they were.
// One sync talks to the server over one connection that knows how it takes the password: only
// the first request goes without it (and is answered 401); each request after carries it.
TEST_F(TwoHomes, OnlyTheFirstRequestOfASyncGoesWithoutThePassword) {
    for (int i = 1; i <= 3; ++i) a->Save(Chart(std::to_string(i), "Child " + std::to_string(i)));
    std::filesystem::resize_file(server->AccessLog(), 0);
    const SyncReport r = a->Sync();
    ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    std::ifstream log(server->AccessLog());
    std::vector<std::string> refused, answered;
    for (std::string line; std::getline(log, line);)
        (line.size() > 4 && line.compare(line.size() - 4, 4, " 401") == 0 ? refused : answered).push_back(line);
    EXPECT_GE(answered.size(), 4u);  // the lock, the listing, the uploads
    ASSERT_EQ(refused.size(), 1u) << refused.back();
}

// Both parents give a star before either synced: the stars of both stand, wherever they were.
TEST_F(TwoHomes, StarsGivenOnBothDevicesBothStand) {
    const DaysCase cases[] = {{"same day", 0, 0}, {"different days", 0, 1}, {"far apart", 2, 6}};
    for (const DaysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already called this once for the test; calling it again gives each case an
        // empty server folder and two new homes. Otherwise the stars of the case before would
        // still be on chart "1".
        SetUp();
        Shared(Chart("1", "Ann"));
        a->Edit("1", [&](AppData& d) { SetStar(d, "brush", c.dayOnA); });
        b->Edit("1", [&](AppData& d) { SetStar(d, "brush", c.dayOnB); });
        Settle();
        for (Home* h : {a.get(), b.get()}) {
            const AppData d = h->Load("1");
            EXPECT_TRUE(Star(d, "brush", c.dayOnA));
            EXPECT_TRUE(Star(d, "brush", c.dayOnB));
            // The merge may not invent stars either: for "far apart", days 2 and 6 are set and 0,
            // 1, 3, 4 and 5 must be clear.
            for (int day = 0; day < 7; ++day) {
                if (day != c.dayOnA && day != c.dayOnB) {
                    EXPECT_FALSE(Star(d, "brush", day)) << day;
                }
            }
        }
        const auto onServer = ServerRecord(*server, "1");
        ASSERT_TRUE(onServer);
        EXPECT_TRUE(Star(*onServer, "brush", c.dayOnA));
        EXPECT_TRUE(Star(*onServer, "brush", c.dayOnB));
    }
}

// Both devices save the whole record, so taking the later save as it is would lose the name or the
// colour. The expected result needs a merge field by field against what both last shared.
TEST_F(TwoHomes, RenameOnOneDeviceAndColourOnTheOtherBothHold) {
    Shared(Chart("1", "Ann"));
    a->Edit("1", [](AppData& d) { d.profileName = "Annie"; });
    b->Edit("1", [](AppData& d) { d.profileColourId = "FF0000"; });
    Settle();
    const auto onServer = ServerRecord(*server, "1");
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->profileName, "Annie");
    EXPECT_EQ(onServer->profileColourId, "FF0000");
    EXPECT_EQ(b->Load("1").profileName, "Annie");
}

TEST_F(TwoHomes, TheSameFieldChangedOnBothTakesTheLaterSave) {
    Shared(Chart("1", "Ann"));
    a->Edit("1", [](AppData& d) { d.goalReward = "Cinema"; });
    // Puts B's stamp clearly after A's, as the test needs one save to be the later one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b->Edit("1", [](AppData& d) { d.goalReward = "Park"; });
    // A syncs second, so the server's copy is B's: the later save wins whoever syncs first.
    ASSERT_EQ(b->Sync().outcome, Outcome::Synced);
    Settle();
    EXPECT_EQ(a->Load("1").goalReward, "Park");
    EXPECT_EQ(ServerRecord(*server, "1")->goalReward, "Park");
}

// A new week on A clears the stars it had; a star B gives meanwhile is a change of its own and
// stays (it counts in the new week); the stars A cleared stay cleared.
TEST_F(TwoHomes, NewWeekOnOneDeviceWhileTheOtherGivesAStar) {
    AppData chart = Chart("1", "Ann");
    SetStar(chart, "brush", 0);
    SetStar(chart, "bed", 1);
    Shared(chart);
    // The stars are cleared by a plain edit, not through Home::NewWeek, so no week is archived and
    // the test is about merging the records alone.
    a->Edit("1", [](AppData& d) {
        for (Task& t : *d.addedTasksList)
            t.mondayStar = t.tuesdayStar = t.wednesdayStar = t.thursdayStar = t.fridayStar = t.saturdayStar =
                t.sundayStar = false;
    });
    b->Edit("1", [](AppData& d) { SetStar(d, "read", 2); });
    Settle();
    const AppData d = b->Load("1");
    // B's save is the later one and still holds these two stars, but B did not change them. A did,
    // so A's clearing must win for them.
    EXPECT_FALSE(Star(d, "brush", 0));
    EXPECT_FALSE(Star(d, "bed", 1));
    EXPECT_TRUE(Star(d, "read", 2));
}

TEST_F(TwoHomes, ChartDeletedOnOneDeviceStaysDeletedWhenTheOtherGaveItAStar) {
    Shared(Chart("1", "Ann"));
    // The second chart is the control: it must still be on B after the deletion of the first.
    Shared(Chart("2", "Ben"));
    a->files().Delete("1");
    // B changes the chart without knowing it is gone, so at its next sync a local change meets a
    // deletion.
    b->Edit("1", [](AppData& d) { SetStar(d, "brush", 3); });
    const SyncReport fromA = a->Sync();
    ASSERT_EQ(fromA.outcome, Outcome::Synced) << fromA.message;
    EXPECT_EQ(fromA.deletedThere, std::vector<std::string>{"1"});
    EXPECT_EQ(Http("GET", server->Url() + "/Larkspur/1/data.json").status, 404);
    // The id is looked for with its quotes, so that a digit 1 inside another id or a number does
    // not count as a match.
    EXPECT_NE(Http("GET", server->Url() + "/Larkspur/deleted.json").body.find("\"1\""), std::string::npos);

    const SyncReport fromB = b->Sync();
    ASSERT_EQ(fromB.outcome, Outcome::Synced) << fromB.message;
    EXPECT_EQ(fromB.deletedHere, std::vector<std::string>{"1"});  // B is told
    EXPECT_FALSE(b->Has("1"));
    EXPECT_TRUE(b->Has("2"));
    // B's edited copy must not bring the chart back. After these further syncs it is still missing
    // on A and on the server.
    Settle();
    EXPECT_FALSE(a->Has("1"));
    EXPECT_EQ(Http("GET", server->Url() + "/Larkspur/1/data.json").status, 404);
}

TEST_F(TwoHomes, ChartsMadeOnBothDevicesWithTheSameIdAreBothKept) {
    a->Save(Chart("1", "Ann"));
    b->Save(Chart("1", "Ben"));
    // A syncs first and so takes id "1" on the server. B's chart is a different child under the
    // same id, not a change to A's, and must not be merged into it.
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    const SyncReport fromB = b->Sync();
    ASSERT_EQ(fromB.outcome, Outcome::Synced) << fromB.message;
    ASSERT_EQ(fromB.moved.size(), 1u);
    // The report gives the old id and then the new one: Ben goes from "1" to "2", the next id
    // free.
    EXPECT_EQ(fromB.moved[0], (std::pair<std::string, std::string>{"1", "2"}));
    Settle();
    EXPECT_EQ(a->Load("1").profileName, "Ann");
    EXPECT_EQ(a->Load("2").profileName, "Ben");
    // The id inside the record must follow the move as well as the folder's name.
    EXPECT_EQ(a->Load("2").profileId, "2");
    EXPECT_EQ(ServerRecord(*server, "2")->profileName, "Ben");
}

TEST_F(TwoHomes, CustomTasksMadeOnEachDeviceReachBoth) {
    AppData manage;
    manage.profileId = "manage";
    manage.loginPin = "pin-hash-1";
    manage.createdTasksList = std::make_shared<std::vector<Task>>();
    a->Save(manage);
    // The "manage" record goes up before Shared, whose sync of B then brings it down. Edit on B
    // throws if the record is not there.
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    Shared(Chart("1", "Ann"));
    a->Edit("manage", [](AppData& d) { d.createdTasksList->push_back(Row("custom-a", "Feed the cat")); });
    a->Edit("1", [](AppData& d) { d.addedTasksList->push_back(Row("custom-a", "Feed the cat")); });
    // Each device adds a row at the end of the same two lists, so the new rows have the same
    // position but different ids. The merge has to keep both instead of choosing one list.
    b->Edit("manage", [](AppData& d) { d.createdTasksList->push_back(Row("custom-b", "Water plants")); });
    b->Edit("1", [](AppData& d) { d.addedTasksList->push_back(Row("custom-b", "Water plants")); });
    Settle();
    for (const char* id : {"manage", "1"}) {
        const AppData d = a->Load(id);
        // Custom tasks are defined in the createdTasksList of "manage" and used in a chart's
        // addedTasksList, so each record is checked in the list that was edited.
        const auto& list = std::string(id) == "manage" ? *d.createdTasksList : *d.addedTasksList;
        std::vector<std::string> ids;
        for (const Task& t : list) ids.push_back(t.taskId);
        EXPECT_NE(std::find(ids.begin(), ids.end(), "custom-a"), ids.end()) << id;
        EXPECT_NE(std::find(ids.begin(), ids.end(), "custom-b"), ids.end()) << id;
    }
    EXPECT_EQ(a->Load("manage").loginPin, "pin-hash-1");
}

// An upload of B's that takes no lock (a device of an older version) lands between A's listing
// and A's upload: A's conditional upload is refused, A fetches, merges and uploads again, and
// neither change is lost.
TEST_F(TwoHomes, AnUploadRefusedBecauseTheOtherDeviceWasFasterIsMergedAndSentAgain) {
    Shared(Chart("1", "Ann"));
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);                 // A knows the server's ETag
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // strong ETags from here on
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    a->Edit("1", [](AppData& d) { SetStar(d, "bed", 4); });
    bool raced = false;
    std::vector<std::pair<std::string, int>> answers;
    const SyncReport r = SyncThrough(
        *a,
        [&](InterposedClient& c) {
            c.before = [&](int, const std::string& method, const std::string& path) {
                if (method == "PUT" && path == "1/data.json" && !raced) {
                    raced = true;
                    AppData theirs = *ServerRecord(*server, "1");
                    SetStar(theirs, "read", 5);
                    theirs.lastUpdated = PackedDate::Now();
                    EXPECT_EQ(
                        Http("PUT", server->Url() + "/Larkspur/1/data.json", Engine::RecordSerializer::ToJson(theirs))
                            .status,
                        204);
                }
            };
        },
        &answers);
    ASSERT_EQ(r.outcome, Outcome::Synced) << r.message;
    ASSERT_TRUE(raced);
    EXPECT_NE(std::find(answers.begin(), answers.end(), std::pair<std::string, int>{"PUT 1/data.json", 412}),
              answers.end());
    const auto onServer = ServerRecord(*server, "1");
    ASSERT_TRUE(onServer);
    EXPECT_TRUE(Star(*onServer, "bed", 4));
    EXPECT_TRUE(Star(*onServer, "read", 5));
    Settle();
    EXPECT_TRUE(Star(b->Load("1"), "read", 5));
}

// The server goes away at different points of a sync: the sync reports being offline, keeps
// what it had, and once the server is back the next sync completes with nothing lost.
TEST_F(TwoHomes, ServerStoppedMidSyncAndStartedAgain) {
    // The server stops just before the request with this number, so 1 cuts the sync off with
    // nothing answered and 6 lets five requests through.
    for (int stopAt : {1, 2, 4, 6}) {
        SCOPED_TRACE("stopped before request " + std::to_string(stopAt));
        SetUp();
        Shared(Chart("1", "Ann"));
        a->Edit("1", [](AppData& d) { SetStar(d, "brush", 1); });
        a->Save(Chart("2", "Ben"));
        a->Save(Chart("3", "Cas"));
        b->Edit("1", [](AppData& d) { SetStar(d, "bed", 2); });
        // B's star is on the server before A starts, so A has a merge to do besides its two new
        // charts, and the later stops fall within that work.
        ASSERT_EQ(b->Sync().outcome, Outcome::Synced);
        const SyncReport cut = SyncThrough(*a, [&](InterposedClient& c) {
            c.before = [&](int n, const std::string&, const std::string&) {
                // Request numbers only go up, so the server is stopped once in a sync.
                if (n == stopAt) server->Stop();
            };
        });
        // Started again before anything is checked, because all tests of the suite share this
        // server and a failed check must not leave it down for the others.
        server->Start();
        EXPECT_EQ(cut.outcome, Outcome::Offline);
        EXPECT_EQ(cut.message, "Offline: will sync when the server answers");
        Settle();
        // A's star was waiting on A and B's was on the server when the sync was cut. Finding both
        // on B shows that the repeated sync merged them.
        const AppData d = b->Load("1");
        EXPECT_TRUE(Star(d, "brush", 1));
        EXPECT_TRUE(Star(d, "bed", 2));
        EXPECT_TRUE(b->Has("2"));
        EXPECT_TRUE(b->Has("3"));
    }
}

TEST_F(TwoHomes, TheServersRefusalIsToldInPlainWords) {
    struct Case {
        const char* name;
        std::string user, password, folder, expected;
    };
    const Case cases[] = {
        {"wrong password", DavServer::kUser, "wrong", "Larkspur", "The server refused the user name or app password."},
        {"folder under a missing one", DavServer::kUser, DavServer::kPassword, "no/such/Larkspur",
         "The folder's parent does not exist on the server. Check the server's address."},
    };
    a->Save(Chart("1", "Ann"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncAccount account;
        account.server = server->Url();
        account.user = c.user;
        account.password = c.password;
        account.folder = c.folder;
        ASSERT_TRUE(SyncAccount::Save(a->path(), account, true));
        const SyncReport r = a->Sync();
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.message, c.expected);
        EXPECT_TRUE(a->Has("1"));
    }
}

TEST_F(TwoHomes, OfflineWhenNoServerAnswers) {
    a->Save(Chart("1", "Ann"));
    SyncAccount account = *SyncAccount::Load(a->path());
    account.server = "http://127.0.0.1:1";
    ASSERT_TRUE(SyncAccount::Save(a->path(), account, false));
    const SyncReport r = a->Sync();
    EXPECT_EQ(r.outcome, Outcome::Offline);
    EXPECT_EQ(r.message, "Offline: will sync when the server answers");
    EXPECT_EQ(Larkspur::Sync::SyncEngine::LastReport(SyncAccount::SyncDir(a->path()))->outcome, Outcome::Offline);
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

// A home of 1000 charts, each with a past week, all on the server: one chart changes, and its
// sync lists the folder once and uploads that chart only.
TEST_F(TwoHomes, OfAThousandChartsOnlyTheChangedOneIsUploaded) {
    const auto ended = Engine::LocalDateTime::FromParts(2026, 12, 21, 8);
    // The requests are counted one by one: a lease that a slow machine (or a sanitizer) outlasts
    // would add the lock's renewals to them.
    a->lockLeaseSeconds = 600;
    for (int i = 1; i <= 1000; ++i) {
        AppData chart = Chart(std::to_string(i), "Child " + std::to_string(i));
        SetStar(chart, "brush", i % 7);
        a->Save(chart);
        ASSERT_TRUE(a->Archive(chart.profileId).Append(*WeekArchive::WeekOf(chart, ended.AddDays(-7), ended)));
    }
    const SyncReport first = a->Sync();
    ASSERT_EQ(first.outcome, Outcome::Synced) << first.message;
    ASSERT_EQ(first.uploaded.size(), 1000u);
    ASSERT_EQ(first.weeksUploaded.size(), 1000u);
    // The server sends no ETag with an upload: one more sync reads them (and finds no change).
    const SyncReport second = a->Sync();
    ASSERT_EQ(second.outcome, Outcome::Synced);
    EXPECT_TRUE(second.uploaded.empty());
    EXPECT_TRUE(second.downloaded.empty());

    std::vector<std::pair<std::string, int>> answers;
    ASSERT_EQ(SyncThrough(
                  *a, [](InterposedClient&) {}, &answers)
                  .outcome,
              Outcome::Synced);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"PROPFIND ", 207}}));
    // The figures the README gives (printed, not judged): a sync with nothing changed against
    // the one PROPFIND it sends, each the median of five.
    auto median = [](const std::function<void()>& run) {
        std::vector<long> ms;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            run();
            ms.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        return ms[2];
    };
    const long unchanged = median([&] { a->Sync(); });
    const long listing = median([&] { Http("PROPFIND", server->Url() + "/Larkspur/", "", {"Depth: infinity"}); });
    std::cout << "1000 charts with their past weeks: a sync with nothing changed " << unchanged
              << " ms, its PROPFIND alone " << listing << " ms\n";

    a->Edit("617", [](AppData& d) { SetStar(d, "read", 3); });
    const SyncReport one = SyncThrough(
        *a, [](InterposedClient&) {}, &answers);
    ASSERT_EQ(one.outcome, Outcome::Synced) << one.message;
    EXPECT_EQ(one.uploaded, std::vector<std::string>{"617"});
    // A chart changed here since the last sync: the lock taken first, and the listing read once
    // under it.
    const std::vector<std::pair<std::string, int>> locked = {{"MKCOL ", 405},
                                                             {"MKCOL sync-lock/", 201},
                                                             {"GET sync-lock/owner.json", 404},
                                                             {"PUT sync-lock/owner.json", 201},
                                                             {"PROPFIND ", 207}};
    auto then = [&](std::vector<std::pair<std::string, int>> writes) {
        std::vector<std::pair<std::string, int>> all = locked;
        all.insert(all.end(), writes.begin(), writes.end());
        all.emplace_back("DELETE sync-lock/", 204);
        return all;
    };
    EXPECT_EQ(answers, then({{"PUT 617/data.json", 204}}));
    EXPECT_TRUE(Star(*ServerRecord(*server, "617"), "read", 3));

    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);  // learns the ETag of 617's upload
    a->NewWeek("618", ended.AddDays(7));
    const SyncReport week = SyncThrough(
        *a, [](InterposedClient&) {}, &answers);
    ASSERT_EQ(week.outcome, Outcome::Synced) << week.message;
    EXPECT_EQ(answers, then({{"PUT 618/data.json", 204}, {"PUT 618/weeks.json", 204}}));
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

// Maps each path below the root to its bytes, and folders to an empty string, so comparing two
// maps shows a file added, removed or changed. The iterator does not go into linked folders.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().lexically_relative(root).string()] = e.is_regular_file()
                                                              ? std::string(std::istreambuf_iterator<char>(in), {})
                                                              : std::string();
    }
    return out;
}

// Nothing of the sync is written through a symbolic link: the sync's folder, or one of the
// folders it keeps, that is a link stops the sync before it writes anything (the link's target
// keeps what it held), the account is not saved through one, and a link left where a copy's temp
// file goes is replaced, not written through.
TEST_F(TwoHomes, NothingIsWrittenThroughALinkInTheSyncsFolder) {
    a->Save(Chart("1", "Ann"));
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    const fs::path sync = SyncAccount::SyncDir(a->path());
    const fs::path outside = a->path() / "elsewhere";
    fs::create_directories(outside / "base");
    std::ofstream(outside / "kept.txt") << "kept";
    fs::copy(sync / "account.json", outside / "account.json");
    fs::copy(sync / "password", outside / "password");
    const auto before = TreeOf(outside);
    for (const std::string dir : {"", "base", "pending", "moves", "incoming"}) {
        SCOPED_TRACE(dir);
        const fs::path linked = dir.empty() ? sync : sync / dir;
        const fs::path aside = linked.string() + ".real";
        if (fs::exists(linked)) fs::rename(linked, aside);
        fs::create_directory_symlink(outside, linked);
        a->Edit("1", [&](AppData& d) { d.profileName = "Ann " + dir; });
        const SyncReport r = a->Sync();
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.message,
                  "The sync's folder " + linked.string() + " is a symbolic link, which Larkspur does not follow.");
        if (dir.empty()) {
            const auto saved = SyncAccount::Save(a->path(), *SyncAccount::Load(a->path()), true);
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.reason(), r.message);
        }
        EXPECT_EQ(TreeOf(outside), before);
        fs::remove(linked);
        if (fs::exists(aside)) fs::rename(aside, linked);
    }
    fs::create_symlink(outside / "kept.txt", sync / "base" / "1.json.tmp");
    a->Edit("1", [](AppData& d) { d.profileName = "Ann again"; });
    ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
    EXPECT_EQ(TreeOf(outside), before);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(sync / "base" / "1.json.tmp")));
    EXPECT_EQ(ServerRecord(*server, "1")->profileName, "Ann again");
}

}  // namespace
}  // namespace SyncTests
