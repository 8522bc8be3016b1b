// What a sync of a home of 1000 charts costs against the one request it cannot do without:
// nothing changed against one PROPFIND of the folder, one chart changed against that PROPFIND
// and the chart's PUT. Apache's mod_dav on loopback, started here (as root, as the sync's tests
// do); each sync is one client, as the app and the data tool make one per sync.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/sync/FileLocalRecords.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "dav/CurlDavClient.h"
#include "engine/store/RecordSerializer.h"
#include "tests/sync/DavServer.h"

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Sync::SyncAccount;
using SyncTests::DavServer;

constexpr int kCharts = 1000;

// One home of 1000 charts of 17 rows, synced once with the server.
struct Family {
    DavServer server;
    fs::path home;
    std::unique_ptr<FileDataHandler> files;
    int edits = 0;

    Family() {
        std::random_device rd;
        home = fs::temp_directory_path() / ("larkspur-sync-bench-" + std::to_string(rd()));
        fs::create_directories(home);
        files = std::make_unique<FileDataHandler>(home / "data", "data.json", false);
        SyncAccount account;
        account.server = server.Url();
        account.user = DavServer::kUser;
        account.password = DavServer::kPassword;
        SyncAccount::Save(home, account, true);
        for (int i = 1; i <= kCharts; ++i) files->Save(Chart(std::to_string(i)), std::to_string(i));
        Sync();
        Sync();  // the ETags of the uploads learnt
    }
    ~Family() {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    static AppData Chart(const std::string& id) {
        AppData d;
        d.profileId = id;
        d.profileName = "Child " + id;
        d.profileColourId = "3366FF";
        d.goalAmount = 10;
        d.goalReward = "Ice cream";
        d.lastUpdated = PackedDate::Now();
        auto rows = std::make_shared<std::vector<Larkspur::Tasks::Task>>();
        for (int r = 0; r < 17; ++r) {
            Larkspur::Tasks::Task t;
            t.taskId = "task" + std::to_string(r);
            t.taskName = "Task number " + std::to_string(r);
            t.taskColourId = "FFAA00";
            t.taskIconId = r;
            rows->push_back(t);
        }
        d.addedTasksList = rows;
        d.createdTasksList = std::make_shared<std::vector<Larkspur::Tasks::Task>>();
        return d;
    }

    Larkspur::Sync::SyncReport Sync() {
        const auto account = SyncAccount::Load(home);
        Larkspur::Sync::CurlDavClient client(*account);
        Larkspur::Sync::FileLocalRecords local(*files);
        Larkspur::Sync::SyncEngine engine(SyncAccount::SyncDir(home), client, local,
                                          [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        return engine.Run();
    }

    // A star given on chart 1, saved as the app saves.
    void GiveAStar() {
        auto d = files->Load("1", false);
        auto& row = (*d->addedTasksList)[static_cast<std::size_t>(edits++ % 17)];
        row.mondayStar = !row.mondayStar;
        d->lastUpdated = PackedDate::Now();
        files->Save(*d, "1");
    }
};

Family* TheFamily(benchmark::State& state) {
    static std::unique_ptr<Family> family;
    if (!family) {
        if (const std::string why = DavServer::Unavailable(); !why.empty()) {
            state.SkipWithError(why.c_str());
            return nullptr;
        }
        family = std::make_unique<Family>();
    }
    return family.get();
}

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

// The request alone, as `curl` sends it: a handle of its own, the password with the first request.
void Request(CURL* c, const std::string& url, const char* method, const std::string& body, curl_slist* headers) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(c, CURLOPT_USERNAME, DavServer::kUser);
    curl_easy_setopt(c, CURLOPT_PASSWORD, DavServer::kPassword);
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_perform(c);
}

template <class F>
double Seconds(F&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void SyncOnePropfind(benchmark::State& state) {
    Family* family = TheFamily(state);
    if (!family) return;
    const std::string url = family->server.Url() + "/Larkspur/";
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            CURL* c = curl_easy_init();
            curl_slist* h = curl_slist_append(nullptr, "Depth: infinity");
            Request(c, url, "PROPFIND", "", h);
            curl_slist_free_all(h);
            curl_easy_cleanup(c);
        }));
    }
}
BENCHMARK(SyncOnePropfind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void SyncNothingChanged(benchmark::State& state) {
    Family* family = TheFamily(state);
    if (!family) return;
    for (auto _ : state) state.SetIterationTime(Seconds([&] { family->Sync(); }));
}
BENCHMARK(SyncNothingChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void SyncOnePropfindAndPut(benchmark::State& state) {
    Family* family = TheFamily(state);
    if (!family) return;
    const std::string url = family->server.Url() + "/Larkspur/";
    std::string body;
    FileDataHandler copy(family->home / "data", "data.json", false);
    if (auto d = copy.Load("2", false)) body = Engine::RecordSerializer::ToJson(*d);
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            CURL* c = curl_easy_init();
            curl_slist* h = curl_slist_append(nullptr, "Depth: infinity");
            Request(c, url, "PROPFIND", "", h);
            curl_slist_free_all(h);
            h = curl_slist_append(nullptr, "Content-Type: application/json");
            Request(c, url + "bench-copy.json", "PUT", body, h);
            curl_slist_free_all(h);
            curl_easy_cleanup(c);
        }));
    }
}
BENCHMARK(SyncOnePropfindAndPut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Syncs less than a second apart, each after a star given: Apache calls the ETag of a file
// written in the same second weak.
void SyncOneChartChanged(benchmark::State& state) {
    Family* family = TheFamily(state);
    if (!family) return;
    for (auto _ : state) {
        family->GiveAStar();
        state.SetIterationTime(Seconds([&] {
            if (family->Sync().uploaded.empty()) state.SkipWithError("the changed chart was not uploaded");
        }));
    }
}
BENCHMARK(SyncOneChartChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
