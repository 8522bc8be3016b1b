// The browser's sharing: each sync runs in a Web Worker (web/sync/, started by
// web/page/sync.js) with its own small build of the same sync engine, whose WebDAV requests go
// over fetch. The worker asks the page for the records and hands it what it writes; the page
// answers on its frame loop, through the app's own records (AppFrameRecords), as the desktop's
// frame loop answers its sync thread. The worker writes nothing of the home.
#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/persistence/WeekArchive.h"
#include "app/sync/RecordMerge.h"
#include "app/sync/SyncService.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"

// clang-format off
EM_JS(void, larkspur_sync_post, (const char* message), { Module.syncWorker.post(UTF8ToString(message)); });
// clang-format on

namespace Web {

namespace {

namespace fs = std::filesystem;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::WeekArchive;
using Larkspur::Sync::FrameRecords;
using Larkspur::Sync::SyncAccount;
using Larkspur::Sync::SyncReport;
using nlohmann::json;

// The worker keeps the sync's own copies in a store of its own. This device's sharing forgotten
// (stopped, another folder, a reset of the data) takes the file naming that store with it, and
// a worker that finds another name starts its copies afresh.
constexpr const char* kStateFile = "browser-state";

std::string StateName(const fs::path& syncDir) {
    // A name that cannot be read or kept only makes the worker start its copies afresh.
    const Engine::Result<std::optional<std::string>> kept = Engine::AtomicFile::ReadIfThere(syncDir / kStateFile, 256);
    if (kept && *kept && !(*kept)->empty()) return **kept;
    std::random_device random;
    const std::string name = fmt::format("{0:08x}{1:08x}{2:08x}{3:08x}", random(), random(), random(), random());
    if (const Engine::Result<void> written = Engine::AtomicFile::Write(syncDir / kStateFile, name); !written)
        Engine::Log::Warning("Sync: the name of the worker's copies could not be kept: " + written.reason());
    return name;
}

json RecordText(const std::optional<AppData>& record) {
    return record ? json(Engine::RecordSerializer::ToJson(*record)) : json(nullptr);
}

std::optional<AppData> RecordOf(const json& value, const std::string& id) {
    if (value.is_null()) return std::nullopt;
    Engine::Result<std::optional<AppData>> record = Engine::RecordSerializer::Parse<AppData>(value.get<std::string>());
    if (!record) throw std::runtime_error(record.reason());
    if (!*record) throw std::runtime_error("a record handed over does not read: " + id);
    std::optional<AppData> read = std::move(record).value();
    read->profileId = id;
    return read;
}

json FileText(const fs::path& file) {
    const Engine::Result<std::optional<std::string>> bytes = Engine::AtomicFile::ReadIfThere(file,
                                                                                             WeekArchive::kMaxFileSize);
    if (!bytes) return "";  // there, but unreadable: hashes as nothing the sync agreed on
    if (*bytes) return **bytes;
    return nullptr;
}

class WorkerSyncRun;
WorkerSyncRun* current = nullptr;

class WorkerSyncRun : public Larkspur::Sync::SyncRun {
public:
    WorkerSyncRun(const SyncAccount& account, const fs::path& syncDir, std::function<void()> wake)
        : syncDir_(syncDir), wake_(std::move(wake)) {
        current = this;
        const json start = {{"type", "start"},
                            {"state", StateName(syncDir)},
                            {"account",
                             {{"server", account.server},
                              {"user", account.user},
                              {"folder", account.folder},
                              {"password", account.password}}}};
        larkspur_sync_post(start.dump().c_str());
    }
    ~WorkerSyncRun() override {
        if (current == this) current = nullptr;
    }
    WorkerSyncRun(const WorkerSyncRun&) = delete;
    WorkerSyncRun& operator=(const WorkerSyncRun&) = delete;

    void Serve(FrameRecords& records) override {
        if (!question_ || cancelled_) return;
        // This device's sharing forgotten since the run began (a reset of the data, which
        // removes the account first): the worker is told nothing more of the records, so no
        // chart deleted by the reset is taken for one deleted by the family.
        if (!Engine::AtomicFile::FileExists(syncDir_ / "account.json")) {
            Engine::Log::Info("Sync: this device no longer shares its charts; the sync under way stops");
            Cancel();
            return;
        }
        json answer;
        try {
            if (!Answer(records, *question_, answer)) return;  // asked again in a later frame
        } catch (const std::exception& ex) {
            answer = {{"error", ex.what()}};
        }
        const json message = {{"type", "answer"}, {"seq", seq_}, {"answer", answer}};
        question_.reset();
        larkspur_sync_post(message.dump().c_str());
    }
    bool HasQuestion() const override { return question_.has_value() && !cancelled_; }
    bool Finished() const override { return finished_; }
    void Cancel() override {
        if (cancelled_ || finished_) return;
        cancelled_ = true;
        question_.reset();
        larkspur_sync_post(R"({"type":"cancel"})");
    }
    SyncReport Report() const override { return report_; }
    bool Cancelled() const override { return cancelled_ || reportCancelled_; }

    // What the worker says: a question for the frame loop, or the sync's end.
    void Take(const json& message) {
        const std::string type = message.value("type", "");
        if (type == "question") {
            seq_ = message.at("seq").get<int>();
            question_ = message.at("question");
        } else if (type == "finished") {
            if (auto report = SyncReport::FromJson(message.value("report", ""))) report_ = *report;
            else {
                report_.outcome = SyncReport::Outcome::Refused;
                report_.message = "The sync stopped: the page's worker did not report.";
            }
            reportCancelled_ = message.value("cancelled", false);
            finished_ = true;
            // The status line after the page is opened again, as the desktop keeps it.
            std::string unwritten;
            try {
                if (!reportCancelled_ && Engine::AtomicFile::FileExists(syncDir_ / "account.json"))
                    if (const Engine::Result<void> written = Engine::AtomicFile::Write(syncDir_ / "last.json",
                                                                                       report_.ToJson());
                        !written)
                        unwritten = written.reason();
            } catch (const std::exception& ex) {
                unwritten = ex.what();  // the JSON library's refusal of a text it cannot write
            }
            if (!unwritten.empty()) Engine::Log::Warning("Sync: the last result could not be written: " + unwritten);
        }
        if (wake_) wake_();
    }

private:
    static bool Answer(FrameRecords& records, const json& q, json& answer) {
        const std::string ask = q.at("ask").get<std::string>();
        const std::string id = q.value("id", "");
        if (ask == "snapshot") {
            auto snapshot = records.Snapshot();
            if (!snapshot) return false;
            json list = json::object(), weeks = json::object();
            for (const auto& [recordId, record] : *snapshot) {
                list[recordId] = Engine::RecordSerializer::ToJson(record);
                // The past weeks' files as they are, for the sync to see whether they changed.
                const WeekArchive archive(Engine::Paths::PersistentDataPath() / recordId);
                weeks[recordId] = {{"file", FileText(archive.FilePath())}, {"backup", FileText(archive.BackupPath())}};
            }
            answer = {{"records", list}, {"weeks", weeks}};
        } else if (ask == "replace") {
            const auto outcome = records.Replace(id, RecordOf(q.at("expected"), id), RecordOf(q.at("record"), id));
            using Kind = FrameRecords::Outcome::Kind;
            answer = {{"kind", outcome.kind == Kind::Replaced  ? "replaced"
                               : outcome.kind == Kind::Changed ? "changed"
                                                               : "failed"},
                      {"current", RecordText(outcome.current)},
                      {"reason", outcome.reason}};
        } else if (ask == "loadWeeks") {
            answer = {{"weeks", WeekArchive::Serialize(records.LoadWeeks(id))}};
        } else if (ask == "mergeWeeks") {
            // The sync's changes of past weeks are unions with what it found: merged here into
            // the weeks as they stand now, a week kept meanwhile stays.
            const auto theirs = WeekArchive::Parse(q.at("weeks").get<std::string>());
            if (!theirs) throw std::runtime_error("the past weeks handed over do not read: " + theirs.reason());
            const bool written = records.UpdateWeeks(
                id, [&](Larkspur::DataPersistence::WeekHistory& h) { h = Larkspur::Sync::MergeWeeks(h, *theirs); });
            answer = {{"written", written}};
        } else {
            throw std::runtime_error("the page was asked something it does not know: " + ask);
        }
        return true;
    }

    fs::path syncDir_;
    std::function<void()> wake_;
    std::optional<json> question_;
    int seq_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    bool reportCancelled_ = false;
    SyncReport report_;
};

}  // namespace

void UseWorkerSync() {
    Larkspur::Sync::SyncService::makeRun = [](const SyncAccount& account, const fs::path& syncDir,
                                              std::function<void()> wake) -> std::unique_ptr<Larkspur::Sync::SyncRun> {
        return std::make_unique<WorkerSyncRun>(account, syncDir, std::move(wake));
    };
}

}  // namespace Web

// What the sync's worker says, handed on by the page (web/page/sync.js).
extern "C" EMSCRIPTEN_KEEPALIVE void larkspur_sync_message(const char* text) {
    if (!Web::current) return;  // a run that was let go
    try {
        Web::current->Take(nlohmann::json::parse(text));
    } catch (const std::exception& ex) {
        Engine::Log::Warning(std::string("Sync: the worker's message does not read: ") + ex.what());
    }
}
