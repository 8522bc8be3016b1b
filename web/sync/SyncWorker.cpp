// The sync engine in the browser's Web Worker (web/page/sync-worker.js): the same engine as the
// desktop's, built apart with Asyncify so that its blocking calls (a WebDAV request over fetch,
// a question to the page's frame loop, a pause) wait for the browser's promises. The sync's
// own copies are kept in the worker's IndexedDB store ("/larkspur-sync"); the records and their
// past weeks only through the page, which reads and writes them on its frame loop.
#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/persistence/WeekArchive.h"
#include "app/sync/DavPaths.h"
#include "app/sync/LocalRecords.h"
#include "app/sync/RecordMerge.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "app/sync/SyncHandOver.h"
#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"

// clang-format off
EM_ASYNC_JS(char*, larkspur_ask_page, (const char* question), {
  const answer = await Module.askPage(UTF8ToString(question));
  const size = lengthBytesUTF8(answer) + 1;
  const out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});
EM_ASYNC_JS(char*, larkspur_fetch, (const char* request, const char* body, int length), {
  const answer = await Module.davFetch(JSON.parse(UTF8ToString(request)), HEAPU8.slice(body, body + length));
  const size = lengthBytesUTF8(answer) + 1;
  const out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});
EM_ASYNC_JS(void, larkspur_pause, (int ms), { await Module.pause(ms); });
EM_JS(int, larkspur_called_off, (), { return Module.calledOff() ? 1 : 0; });
// clang-format on

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
using namespace Larkspur::Sync;
using nlohmann::json;

constexpr const char* kHome = "/larkspur-sync";
constexpr const char* kMirror = "/page";  // the page's past-weeks files as the sync began

json Take(char* text) {
    json value = json::parse(text);
    std::free(text);
    return value;
}

// The page's records, as SyncHandOver has the frame loop's on the desktop: read once at the
// start, every write handed to the frame loop, which refuses a record saved meanwhile.
class PageRecords : public LocalRecords {
public:
    std::vector<std::string> ListIds() override {
        LoadSnapshot();
        std::vector<std::string> ids;
        for (const auto& [id, record] : *records_) ids.push_back(id);
        return ids;
    }
    std::optional<AppData> Read(const std::string& profileId) override {
        LoadSnapshot();
        const auto it = records_->find(profileId);
        if (it == records_->end()) return std::nullopt;
        return it->second;
    }
    bool Replace(const std::string& profileId, const std::optional<AppData>& expected,
                 const std::optional<AppData>& record) override {
        LoadSnapshot();
        const json answer = Ask(
            {{"ask", "replace"}, {"id", profileId}, {"expected", Text(expected)}, {"record", Text(record)}});
        const std::string kind = answer.at("kind").get<std::string>();
        if (kind == "replaced") {
            if (record) (*records_)[profileId] = *record;
            else records_->erase(profileId);
            return true;
        }
        if (kind == "changed") {
            // Changed on the page since it was read: the sync reads it again and merges.
            if (auto current = RecordOf(answer.at("current"), profileId)) (*records_)[profileId] = *current;
            else records_->erase(profileId);
            return false;
        }
        throw std::runtime_error("this device could not save chart " + profileId + ": " +
                                 answer.value("reason", std::string()));
    }
    fs::path ProfileDirectory(const std::string& profileId) override {
        LoadSnapshot();
        return fs::path(kMirror) / profileId;
    }
    WeekHistory LoadWeeks(const std::string& profileId) override {
        Engine::Result<WeekHistory> weeks = WeekArchive::Parse(
            Ask({{"ask", "loadWeeks"}, {"id", profileId}}).at("weeks").get<std::string>());
        if (!weeks)
            throw std::runtime_error("the past weeks of " + profileId + " handed over do not read: " + weeks.reason());
        return std::move(weeks).value();
    }
    // The sync changes past weeks only by a union with what it found (MergeWeeks): the union is
    // made here with nothing and merged on the page into its weeks as they stand then.
    bool UpdateWeeks(const std::string& profileId, const std::function<void(WeekHistory&)>& change) override {
        WeekHistory weeks;
        change(weeks);
        return Ask({{"ask", "mergeWeeks"}, {"id", profileId}, {"weeks", WeekArchive::Serialize(weeks)}})
            .at("written")
            .get<bool>();
    }

private:
    static json Text(const std::optional<AppData>& record) {
        return record ? json(Engine::RecordSerializer::ToJson(*record)) : json(nullptr);
    }
    static std::optional<AppData> RecordOf(const json& value, const std::string& id) {
        if (value.is_null()) return std::nullopt;
        Engine::Result<std::optional<AppData>> record = Engine::RecordSerializer::Parse<AppData>(
            value.get<std::string>());
        if (!record) throw std::runtime_error(record.reason());
        if (!*record) throw std::runtime_error("a record handed over does not read: " + id);
        std::optional<AppData> read = std::move(record).value();
        read->profileId = id;
        return read;
    }
    static json Ask(const json& question) {
        if (larkspur_called_off()) throw SyncCancelled{};
        json answer = Take(larkspur_ask_page(question.dump().c_str()));
        if (answer.contains("cancelled")) throw SyncCancelled{};
        if (answer.contains("error")) throw std::runtime_error(answer.at("error").get<std::string>());
        return answer;
    }
    void LoadSnapshot() {
        if (records_) return;
        const json answer = Ask({{"ask", "snapshot"}});
        records_.emplace();
        for (const auto& [id, text] : answer.at("records").items()) {
            if (auto record = RecordOf(text, id)) records_->emplace(id, std::move(*record));
        }
        std::error_code ec;
        fs::remove_all(kMirror, ec);
        for (const auto& [id, files] : answer.at("weeks").items()) {
            const WeekArchive archive(fs::path(kMirror) / id);
            fs::create_directories(archive.FilePath().parent_path());
            for (const auto& [key, file] : {std::pair{"file", archive.FilePath()}, {"backup", archive.BackupPath()}})
                if (files.at(key).is_string())
                    if (const Engine::Result<void> written = Engine::AtomicFile::Write(
                            file, files.at(key).get<std::string>());
                        !written)
                        throw std::runtime_error(written.reason());
        }
    }

    std::optional<std::map<std::string, AppData>> records_;
};

// The WebDAV requests over the browser's fetch (web/page/sync-worker.js), against
// "<server>/<folder>/": the credentials in the Authorization header and never the browser's
// own (no sign-in box; a 401 is the server's refusal). A request that gets no answer, or a
// 423/429/502/503/504, is tried again after a pause that doubles (three tries in all).
class FetchDavClient : public DavClient {
public:
    static constexpr std::size_t kMaxEntries = 200000;

    explicit FetchDavClient(const SyncAccount& account) : user_(account.user), password_(account.password) {
        std::string server = account.server;
        while (!server.empty() && server.back() == '/') server.pop_back();
        std::string folder = account.folder;
        while (!folder.empty() && folder.front() == '/') folder.erase(folder.begin());
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        baseUrl_ = server + "/" + (folder.empty() ? std::string() : EncodePath(folder) + "/");
        const auto scheme = baseUrl_.find("://");
        const auto pathStart = scheme == std::string::npos ? std::string::npos : baseUrl_.find('/', scheme + 3);
        basePath_ = pathStart == std::string::npos ? "/" : baseUrl_.substr(pathStart);
    }

    DavListing Propfind(const std::string& path, Depth depth) override {
        static const std::string body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";
        const char* d = depth == Depth::Zero ? "0" : depth == Depth::One ? "1" : "infinity";
        DavListing listing;
        listing.response = Send("PROPFIND", path, body,
                                {{"Depth", d}, {"Content-Type", "application/xml; charset=utf-8"}});
        if (listing.response.status == 207)
            listing.entries = ParseMultistatus(listing.response.body, basePath_, kMaxEntries);
        return listing;
    }
    DavResponse Get(const std::string& path) override { return Send("GET", path, {}, json::object()); }
    DavResponse Put(const std::string& path, const std::string& body,
                    const std::optional<std::string>& ifMatch) override {
        json headers = {{"Content-Type", "application/json"}};
        if (ifMatch) headers["If-Match"] = *ifMatch;
        else headers["If-None-Match"] = "*";
        return Send("PUT", path, body, headers);
    }
    DavResponse Mkcol(const std::string& path) override { return Send("MKCOL", path, {}, json::object()); }
    DavResponse Delete(const std::string& path) override { return Send("DELETE", path, {}, json::object()); }

    // Some request got no answer from a server that answers web pages' plain requests: it does
    // not let this page read its answers (no CORS for this site).
    bool blocked = false;

private:
    DavResponse Send(const std::string& method, const std::string& path, const std::string& body, const json& headers) {
        DavResponse response;
        int pause = 250;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                larkspur_pause(pause);
                pause *= 2;
            }
            if (larkspur_called_off()) {
                response = DavResponse{};
                response.error = "the sync was stopped";
                break;
            }
            const json request = {{"method", method},
                                  {"url", baseUrl_ + EncodePath(path)},
                                  {"headers", headers},
                                  {"user", user_},
                                  {"password", password_}};
            const json answer = Take(
                larkspur_fetch(request.dump().c_str(), body.data(), static_cast<int>(body.size())));
            response = DavResponse{};
            response.status = answer.value("status", 0);
            response.error = answer.value("error", std::string());
            response.etag = answer.value("etag", std::string());
            response.body = answer.value("body", std::string());
            if (answer.value("blocked", false)) blocked = true;
            const int s = response.status;
            if (s == 0 || s == 423 || s == 429 || s == 502 || s == 503 || s == 504) continue;
            break;
        }
        return response;
    }

    std::string baseUrl_;   // ends with "/"
    std::string basePath_;  // the path part of baseUrl_
    std::string user_, password_;
};

// Shown on the page's panel (translated there).
constexpr const char* kBlocked = Engine::N_(
    "This server does not let web pages reach it; see “Sharing from the browser” in the manual.");

}  // namespace

// One sync: `start` holds the account (with its password) and the name of the page's store of
// the sync's copies; the report comes back as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* larkspur_sync_run(const char* start) {
    static std::string result;
    SyncReport report;
    try {
        const json message = json::parse(start);
        const json& a = message.at("account");
        SyncAccount account;
        account.server = a.at("server").get<std::string>();
        account.user = a.at("user").get<std::string>();
        account.folder = a.at("folder").get<std::string>();
        account.password = a.at("password").get<std::string>();
        // Another name: the page forgot its sharing since (stopped, another folder, a reset), and
        // what was agreed before says nothing now.
        const fs::path home = kHome;
        const std::string name = message.at("state").get<std::string>();
        const Engine::Result<std::optional<std::string>> kept = Engine::AtomicFile::ReadIfThere(home / "state-name",
                                                                                                256);
        if (!kept) throw std::runtime_error(kept.reason());
        if (!*kept || **kept != name) {
            std::error_code ec;
            for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
                fs::remove_all(it->path(), ec);
            if (const Engine::Result<void> written = Engine::AtomicFile::Write(home / "state-name", name); !written)
                throw std::runtime_error(written.reason());
        }
        SyncAccount kept_account = account;
        kept_account.password.clear();
        SyncAccount::Save(home, kept_account, false);
        FetchDavClient client(account);
        PageRecords records;
        SyncEngine engine(SyncAccount::SyncDir(home), client, records, [](int ms) { larkspur_pause(ms); });
        report = engine.Run();
        if (report.outcome == SyncReport::Outcome::Offline && client.blocked) {
            report.outcome = SyncReport::Outcome::Refused;
            report.message = kBlocked;
            Engine::Log::Warning("Sync: the server answers web pages but not this one's WebDAV requests (CORS)");
        }
    } catch (const SyncCancelled&) {
        report.outcome = SyncReport::Outcome::Offline;
        report.message = "the sync was stopped";
    } catch (const std::exception& ex) {
        report.outcome = SyncReport::Outcome::Refused;
        report.message = std::string("The sync stopped: ") + ex.what();
    }
    result = report.ToJson();
    return result.c_str();
}
