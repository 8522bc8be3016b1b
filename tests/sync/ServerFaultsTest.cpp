#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sync/RecordMerge.h"
#include "sync/TwoHomes.h"

namespace SyncTests {
namespace {

using Outcome = SyncReport::Outcome;
using Larkspur::Sync::ReadsAsRecord;

std::string ServerUrl(const DavServer& server, const std::string& file) { return server.Url() + "/Larkspur/" + file; }

// A deletion whose upload of the list of deletions was refused is not taken as done: the next
// sync sends it, and the other device deletes the chart too (it used to keep it, and upload it
// again at every sync while this device deleted it again).
TEST_F(TwoHomes, ADeletionIsNotedOnlyOnceTheServerHoldsIt) {
    Shared(Chart("1", "Ann"));
    Shared(Chart("2", "Ben"));
    a->files().Delete("1");
    const SyncReport refused = SyncThrough(*a, [](InterposedClient& c) {
        c.refusePut = [](const std::string& path) { return path == "deleted.json" ? 507 : 0; };
    });
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    Settle();
    EXPECT_FALSE(b->Has("1"));
    EXPECT_FALSE(a->Has("1"));
    EXPECT_TRUE(b->Has("2"));
    EXPECT_EQ(Http("GET", ServerUrl(*server, "1/data.json")).status, 404);
}

// The server's copy of a chart or of the manage record that is not a record of the app (torn
// by an upload written in place, emptied, of another shape, beyond what the app's forms keep)
// is replaced by this device's sound copy and never merged as every field emptied: the PIN,
// the rows and the catalogue stay on both devices.
TEST_F(TwoHomes, AServerCopyThatIsNotARecordIsReplacedNotMerged) {
    AppData manage;
    manage.profileId = "manage";
    manage.loginPin = "pin-hash-1";
    manage.createdTasksList = std::make_shared<std::vector<Task>>(std::vector<Task>{Row("custom-a", "Feed the cat")});
    const std::string longName(600, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::string body;
    };
    const Case cases[] = {
        {"empty", "1/data.json", ""},
        {"torn", "1/data.json", "{\"lastUpdated\": 1, \"profileName\": \"An"},
        {"emptied object", "manage/data.json", "{}"},
        {"rows as a string", "1/data.json", "{\"profileName\": \"Ann\", \"addedTasksList\": \"brush\"}"},
        {"a name of 600 bytes", "1/data.json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        a->Save(manage);
        Shared(Chart("1", "Ann"));
        std::string body = c.body;
        if (body.empty() && std::string(c.name) != "empty") {
            AppData big = Chart("1", longName);
            body = Engine::RecordSerializer::ToJson(big);
        }
        ASSERT_LT(Http("PUT", ServerUrl(*server, c.file), body).status, 300);
        b->Edit("1", [](AppData& d) { SetStar(d, "bed", 2); });
        Settle();
        for (Home* h : {a.get(), b.get()}) {
            EXPECT_EQ(h->Load("manage").loginPin, "pin-hash-1");
            ASSERT_TRUE(h->Load("manage").createdTasksList);
            EXPECT_EQ(h->Load("manage").createdTasksList->size(), 1u);
            EXPECT_EQ(h->Load("1").profileName, "Ann");
            EXPECT_EQ(h->Load("1").addedTasksList->size(), 3u);
        }
        const auto onServer = ServerRecord(*server, "1");
        ASSERT_TRUE(onServer);
        EXPECT_EQ(onServer->profileName, "Ann");
        EXPECT_TRUE(ReadsAsRecord(Http("GET", ServerUrl(*server, "manage/data.json")).body));
    }
}

// What reads as a record of the app, as a table.
TEST(ReadsAsRecord, TakesWhatTheAppWritesAndNothingElse) {
    AppData chart = Chart("1", "Ann");
    EXPECT_TRUE(ReadsAsRecord(Engine::RecordSerializer::ToJson(chart)));
    chart.addedTasksList.reset();  // no list at all is a record's own
    EXPECT_TRUE(ReadsAsRecord(Engine::RecordSerializer::ToJson(chart)));
    // As the app's earlier versions wrote it, before the chart kept its place in the list: a
    // family's other device that is not updated yet is merged with, not overwritten.
    nlohmann::ordered_json written = nlohmann::ordered_json::parse(Engine::RecordSerializer::ToJson(Chart("1", "Ann")));
    ASSERT_EQ(written.erase("chartOrder"), 1u);
    const std::string earlier = written.dump(4);
    std::string why;
    EXPECT_TRUE(ReadsAsRecord(earlier, &why)) << why << "\n" << earlier;
    AppData many = Chart("1", "Ann");
    many.addedTasksList->resize(201);
    AppData longReward = Chart("1", "Ann");
    longReward.goalReward = std::string(513, 'r');
    const std::string good = Engine::RecordSerializer::ToJson(Chart("1", "Ann"));
    std::string noName = good;
    noName.replace(noName.find("\"profileName\""), 13, "\"profileNome\"");
    const std::pair<const char*, std::string> refused[] = {
        {"nothing", ""},
        {"a list", "[]"},
        {"an empty object", "{}"},
        {"a member missing", noName},
        {"torn", good.substr(0, good.size() / 2)},
        {"201 rows", Engine::RecordSerializer::ToJson(many)},
        {"a reward of 513 bytes", Engine::RecordSerializer::ToJson(longReward)},
    };
    for (const auto& [name, text] : refused) {
        std::string why;
        EXPECT_FALSE(ReadsAsRecord(text, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

// A listing entry whose name is too long for this device's files is passed over with a warning,
// not a stop of every sync at it.
TEST_F(TwoHomes, AChartTheDeviceCannotKeepIsPassedOver) {
    Shared(Chart("1", "Ann"));
    const std::string longId(230, '7');
    ASSERT_LT(Http("MKCOL", ServerUrl(*server, longId + "/")).status, 300);
    ASSERT_LT(
        Http("PUT", ServerUrl(*server, longId + "/data.json"), Engine::RecordSerializer::ToJson(Chart(longId, "Long")))
            .status,
        300);
    b->Edit("1", [](AppData& d) { SetStar(d, "read", 6); });
    Settle();
    EXPECT_TRUE(Star(a->Load("1"), "read", 6));
    EXPECT_FALSE(a->Has(longId));
}

// A listing's names: character references that are not numbers are kept as they came (they
// stopped every sync), references beyond ASCII become UTF-8, and megabytes of '&' are read
// through once.
TEST(Multistatus, NamesReadWhateverTheirReferences) {
    auto listing = [](const std::string& name) {
        return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/Larkspur/" + name +
               "/data.json</d:href><d:propstat><d:prop><d:getetag>\"e1\"</d:getetag></d:prop>"
               "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
    };
    const std::pair<std::string, std::string> cases[] = {
        {"7&#abc;", "7&#abc;"},
        {"7&#;", "7&#;"},
        {"Ren&#233;e", "Ren\u00e9e"},
        {"a&#x1F31F;", "a\U0001F31F"},
        {"a&amp;b", "a&b"},
        {"a&#99999999999;", "a&#99999999999;"},
        {std::string(4 << 20, '&'), std::string(4 << 20, '&')},
    };
    for (const auto& [sent, read] : cases) {
        const auto entries = Larkspur::Sync::CurlDavClient::ParseMultistatus(listing(sent), "/Larkspur/");
        ASSERT_EQ(entries.size(), 1u) << sent.substr(0, 20);
        EXPECT_EQ(entries[0].path, read + "/data.json") << sent.substr(0, 20);
        EXPECT_EQ(entries[0].etag, "\"e1\"");
    }
}

}  // namespace
}  // namespace SyncTests

namespace SyncTests {
namespace {

// The family's folder while other devices make and take apart the lock all the time: it is
// held (405), then, as the time to wait runs out, each try to make it is refused (Apache's 403
// to a MKCOL while another device removes the folder).
class ContendedLock : public Larkspur::Sync::DavClient {
public:
    using DavResponse = Larkspur::Sync::DavResponse;
    Larkspur::Sync::DavListing Propfind(const std::string&, Larkspur::Sync::Depth) override { return {}; }
    DavResponse Get(const std::string&) override {
        // Its holder writes it again and again: not a lock left behind.
        return Answer(200, nlohmann::json{{"device", "other"}, {"token", "t"}, {"beat", ++beat_}}.dump());
    }
    DavResponse Put(const std::string&, const std::string&, const std::optional<std::string>&) override {
        return Answer(201);
    }
    DavResponse Mkcol(const std::string& path) override {
        if (path.empty()) return Answer(405);
        return Answer(std::chrono::steady_clock::now() - start_ < refusedAfter ? 405 : 403);
    }
    DavResponse Delete(const std::string&) override { return Answer(204); }
    std::chrono::milliseconds refusedAfter{0};

private:
    static DavResponse Answer(int status, std::string body = {}) {
        DavResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int beat_ = 0;
};

TEST(ServerLock, RefusedWhileOtherDevicesMakeAndTakeItApartIsBusyNotRefused) {
    ContendedLock server;
    // Held for most of the wait (a lease of 50 ms and the two seconds beyond it), refused at its end.
    server.refusedAfter = std::chrono::milliseconds(1900);
    Larkspur::Sync::ServerLock lock(
        server, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, "this", 0.05);
    const Larkspur::Sync::ServerLock::Result r = lock.Take();
    EXPECT_EQ(r.outcome, Larkspur::Sync::ServerLock::Outcome::Busy) << r.response.status;
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace SyncTests
