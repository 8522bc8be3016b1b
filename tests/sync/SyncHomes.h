/*
 * Sets up devices that share charts through a WebDAV server, and reads back what each side ends up
 * holding. A Home keeps its records, week archives and sync account under a temporary directory of
 * its own, and a sync run joins those files to the server through a SyncEngine. That run can go
 * straight over curl, through an InterposedClient that acts between requests, or in a separate
 * tool process. Http and ServerRecord look at the server without the app's client, so a fault in
 * that client cannot hide from a check. The account has to be saved before a sync, because the
 * sync helpers load it from the home's directory each time.
 */
#pragma once
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/WeekArchive.h"
#include "app/sync/FileLocalRecords.h"
#include "app/sync/RecordMerge.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "dav/CurlDavClient.h"
#include "sync/DavServer.h"

namespace SyncTests {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::DataPersistence::WeekHistory;
using Larkspur::Sync::SyncAccount;
using Larkspur::Sync::SyncReport;
using Larkspur::Tasks::Task;

inline Task Row(const std::string& id, const std::string& name) {
    Task t;
    t.taskId = id;
    t.taskName = name;
    t.taskColourId = "FFAA00";
    t.taskIconId = 4;
    return t;
}

// The task ids "brush", "bed" and "read" are the ones that Star and SetStar look up. Both lists
// are allocated here because Star, SetStar and Home::NewWeek dereference addedTasksList without
// checking it.
inline AppData Chart(const std::string& id, const std::string& name) {
    AppData d;
    d.profileId = id;
    d.profileName = name;
    d.profileColourId = "3366FF";
    d.goalAmount = 10;
    d.goalReward = "Ice cream";
    d.lastUpdated = PackedDate::Now();
    d.addedTasksList = std::make_shared<std::vector<Task>>(
        std::vector<Task>{Row("brush", "Brush teeth"), Row("bed", "Make the bed"), Row("read", "Read")});
    d.createdTasksList = std::make_shared<std::vector<Task>>();
    return d;
}

// One device's home: its save data through the file store, and its sync with the server.
class Home {
public:
    // Two random numbers in the directory name keep homes with the same name apart, also between
    // test processes running at once. Records go below "data", while the account is saved against
    // the directory itself.
    Home(const std::string& name, const std::string& serverUrl) {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("larkspur-sync-" + name + "-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
        handler_ = std::make_unique<FileDataHandler>(path_ / "data", "data.json", false);
        SyncAccount account;
        account.server = serverUrl;
        account.user = DavServer::kUser;
        account.password = DavServer::kPassword;
        if (!SyncAccount::Save(path_, account, true)) throw std::runtime_error("the account could not be saved");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Home() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // The destructor deletes the directory, so exactly one object may own it.
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    const fs::path& path() const { return path_; }
    FileDataHandler& files() { return *handler_; }

    // A save as the app makes it: stamped with the time.
    void Save(AppData d) {
        // The record is taken by value, so the new stamp does not show in the caller's copy.
        d.lastUpdated = PackedDate::Now();
        handler_->Save(d, d.profileId);
    }
    // A missing record throws with its id and directory, so a test stops there instead of reading
    // an empty optional.
    AppData Load(const std::string& id) {
        auto d = handler_->Load(id, false);
        if (!d) throw std::runtime_error("no record " + id + " in " + path_.string());
        return *d;
    }
    bool Has(const std::string& id) { return handler_->Load(id, false).has_value(); }
    // The changed record goes through Save and so gets a fresh stamp. An id without a record
    // throws in Load, before anything is written.
    template <class F>
    void Edit(const std::string& id, F&& change) {
        AppData d = Load(id);
        change(d);
        Save(d);
    }

    // Every record and every chart's past weeks, as text, for comparing two homes.
    std::map<std::string, std::string> Snapshot() {
        // Chart "1" gives the key "1" and, if it has an archive, "1 weeks". Weeks are loaded and
        // serialized again, so two homes compare by what their archives hold and not by the bytes
        // on disk.
        std::map<std::string, std::string> out;
        for (const auto& [id, d] : handler_->LoadAllProfiles()) {
            AppData copy = d;
            copy.profileId = id;
            out[id] = Engine::RecordSerializer::ToJson(copy);
            const WeekArchive archive = Archive(id);
            // A backup alone is enough for an entry, since the archive may still be restored from
            // it.
            if (fs::exists(archive.FilePath()) || fs::exists(archive.BackupPath()))
                out[id + " weeks"] = WeekArchive::Serialize(archive.Load());
        }
        return out;
    }

    WeekArchive Archive(const std::string& id) const { return WeekArchive(handler_->ProfileDirectory(id)); }
    std::vector<ArchivedWeek> Weeks(const std::string& id) const { return Archive(id).Load().weeks; }
    // A new week as the app starts one: the week as the chart holds it is kept in the archive
    // (ending at `ended`), then the chart's stars are cleared and it is saved.
    void NewWeek(const std::string& id, const Engine::LocalDateTime& ended) {
        AppData d = Load(id);
        const WeekArchive archive = Archive(id);
        // The start of the week is worked out from the weeks already archived, so the archive is
        // read before the new week is appended.
        const auto week = WeekArchive::WeekOf(d, WeekArchive::BeganOf(archive.Load(), ended), ended);
        // This comes before the stars are cleared: if the append fails, the throw leaves the chart
        // with its stars. When WeekOf gives no week, nothing is appended, but the stars are still
        // cleared and the chart saved.
        if (week && !archive.Append(*week)) throw std::runtime_error("the week could not be kept");
        for (Task& t : *d.addedTasksList)
            t.mondayStar = t.tuesdayStar = t.wednesdayStar = t.thursdayStar = t.fridayStar = t.saturdayStar =
                t.sundayStar = false;
        Save(d);
    }

    // Without a client the sync uses its own curl client. lastRequests counts only that one, so it
    // tells nothing about requests sent through a client passed in.
    SyncReport Sync(Larkspur::Sync::DavClient* client = nullptr) {
        auto account = SyncAccount::Load(path_);
        Larkspur::Sync::CurlDavClient curl(*account);
        Larkspur::Sync::FileLocalRecords local(*handler_);
        Larkspur::Sync::SyncEngine engine(SyncAccount::SyncDir(path_), client ? *client : curl, local,
                                          [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        engine.lockLeaseSeconds = lockLeaseSeconds;
        engine.lockSettleMs = 200;
        // Cleared first, so a run that throws does not leave the previous sync's count behind.
        lastRequests = 0;
        SyncReport r = engine.Run();
        lastRequests = curl.requests;
        return r;
    }
    int lastRequests = 0;
    // Short in the tests: a lock a killed sync left is taken over after it.
    double lockLeaseSeconds = 4;

private:
    fs::path path_;
    std::unique_ptr<FileDataHandler> handler_;
};

// The data tool's sync of a home, as its own process.
inline const std::string kTool = std::string(LARKSPUR_BINARY_DIR) + "/tools/larkspur-data";

// Returns at once with the child's process id, which WaitTool later collects; a test can act on
// the process in between. If the tool cannot be started, the child leaves through _exit with 127,
// without running the test process's exit handlers.
inline pid_t StartToolSync(const fs::path& home) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const char* logPath = std::getenv("LARKSPUR_SYNC_TOOL_LOG");
        // Opened for appending, so several tool runs can share one log.
        const int null = ::open(logPath ? logPath : "/dev/null", O_WRONLY | O_APPEND | O_CREAT, 0644);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(kTool.c_str(), "larkspur-data", "--home", home.c_str(), "sync", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

inline int WaitTool(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code of 127 comes back as 127, while a process ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A plain HTTP request to the server, outside the app's code, for checking what it holds.
struct HttpAnswer {
    // Stays 0 when no complete answer came, which no HTTP status equals.
    long status = 0;
    std::string body;
};

// curl may deliver a body in several pieces, hence the append. Returning fewer bytes than were
// given would make curl abort the transfer.
inline size_t CollectBody(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

inline HttpAnswer Http(const std::string& method, const std::string& url, const std::string& body = {},
                       const std::vector<std::string>& headers = {}) {
    HttpAnswer a;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, DavServer::kUser);
    curl_easy_setopt(c, CURLOPT_PASSWORD, DavServer::kPassword);
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    // Replaces only the method word, which lets one function send GET, PUT and the WebDAV methods.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    if (!body.empty()) {
        // curl keeps this pointer without copying, so the body must live until the transfer ends.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    return a;
}

// The server's copy of a record, read over plain HTTP.
inline std::optional<AppData> ServerRecord(const DavServer& server, const std::string& id) {
    const HttpAnswer a = Http("GET", server.Url() + "/Larkspur/" + id + "/data.json");
    if (a.status != 200) return std::nullopt;
    Engine::Result<std::optional<AppData>> record = Engine::RecordSerializer::Parse<AppData>(a.body);
    // A missing record, one that does not parse and one that parses to nothing all give nullopt.
    return record ? std::move(record).value() : std::nullopt;
}

// Day 0 is Monday and 6 is Sunday, so day 1 reads tuesdayStar; other values are outside the array.
// An unknown task id counts as no star.
inline bool Star(const AppData& d, const std::string& taskId, int day) {
    for (const Task& t : *d.addedTasksList) {
        if (t.taskId != taskId) continue;
        const bool days[] = {t.mondayStar, t.tuesdayStar,  t.wednesdayStar, t.thursdayStar,
                             t.fridayStar, t.saturdayStar, t.sundayStar};
        return days[day];
    }
    return false;
}

// Takes days as Star does. An id that is not in the chart changes nothing, without an error.
inline void SetStar(AppData& d, const std::string& taskId, int day, bool on = true) {
    for (Task& t : *d.addedTasksList) {
        if (t.taskId != taskId) continue;
        bool* days[] = {&t.mondayStar, &t.tuesdayStar,  &t.wednesdayStar, &t.thursdayStar,
                        &t.fridayStar, &t.saturdayStar, &t.sundayStar};
        *days[day] = on;
    }
}

}  // namespace SyncTests

namespace SyncTests {

// A client that passes every request on, and lets a test act before a chosen one (stop the
// server, race another device's upload) and see the answers.
class InterposedClient : public Larkspur::Sync::DavClient {
public:
    // The inner client is held by reference and must outlive this one.
    explicit InterposedClient(Larkspur::Sync::DavClient& inner) : inner_(inner) {}
    // Runs before request number `n` (counting from 1) is sent; `method` and `path` name it.
    std::function<void(int n, const std::string& method, const std::string& path)> before;
    std::vector<std::pair<std::string, int>> answers;  // "METHOD path" and its status

    Larkspur::Sync::DavListing Propfind(const std::string& path, Larkspur::Sync::Depth depth) override {
        Before("PROPFIND", path);
        auto r = inner_.Propfind(path, depth);
        answers.emplace_back("PROPFIND " + path, r.response.status);
        return r;
    }
    Larkspur::Sync::DavResponse Get(const std::string& path) override {
        Before("GET", path);
        return Note("GET " + path, inner_.Get(path));
    }
    Larkspur::Sync::DavResponse Put(const std::string& path, const std::string& body,
                                    const std::optional<std::string>& ifMatch) override {
        Before("PUT", path);
        // Tested after Before, so a refused upload still takes a request number and appears in the
        // answers. If refusePut returns 507, the engine sees 507 and the server sees nothing.
        if (refusePut) {
            if (const int status = refusePut(path)) {
                Larkspur::Sync::DavResponse refused;
                refused.status = status;
                return Note("PUT " + path, refused);
            }
        }
        return Note("PUT " + path, inner_.Put(path, body, ifMatch));
    }
    // When set and not 0 for a path: the upload is answered with that status and not sent.
    std::function<int(const std::string& path)> refusePut;
    Larkspur::Sync::DavResponse Mkcol(const std::string& path) override {
        Before("MKCOL", path);
        return Note("MKCOL " + path, inner_.Mkcol(path));
    }
    Larkspur::Sync::DavResponse Delete(const std::string& path) override {
        Before("DELETE", path);
        return Note("DELETE " + path, inner_.Delete(path));
    }
    int Count(const std::string& method) const {
        int n = 0;
        // The trailing space makes the whole method word match. Answers to two GETs and one PUT
        // give Count("GET") as 2.
        for (const auto& [what, status] : answers) n += what.rfind(method + " ", 0) == 0;
        return n;
    }

private:
    void Before(const std::string& method, const std::string& path) {
        // Counted even when no hook is set. The first request is number 1, so a hook waiting for
        // number 0 never acts.
        ++n_;
        if (before) before(n_, method, path);
    }
    // The request has already been made when its result arrives here, so answers are in the order
    // they came back.
    Larkspur::Sync::DavResponse Note(const std::string& what, Larkspur::Sync::DavResponse r) {
        answers.emplace_back(what, r.status);
        return r;
    }
    Larkspur::Sync::DavClient& inner_;
    int n_ = 0;
};

// A sync of the home through an interposed client; `answers` receives what the server said.
inline SyncReport SyncThrough(Home& home, const std::function<void(InterposedClient&)>& setUp,
                              std::vector<std::pair<std::string, int>>* answers = nullptr) {
    auto account = SyncAccount::Load(home.path());
    Larkspur::Sync::CurlDavClient curl(*account,
                                       [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    InterposedClient client(curl);
    // Runs before the engine exists, so the hooks are in place for the first request.
    setUp(client);
    Larkspur::Sync::FileLocalRecords local(home.files());
    Larkspur::Sync::SyncEngine engine(SyncAccount::SyncDir(home.path()), client, local,
                                      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    engine.lockLeaseSeconds = home.lockLeaseSeconds;
    SyncReport r = engine.Run();
    // Copied out because the client ends with this function; whatever the vector held before is
    // replaced.
    if (answers) *answers = client.answers;
    return r;
}

}  // namespace SyncTests
