/*
 * Decides on the frame loop when to sync, runs one sync at a time and turns its result into the
 * status shown. EarlyUpdate starts a run when a saved record, a request or the regular round makes
 * it due, answers the run's questions in each frame and collects it once it has finished. The run
 * is either a thread with a Worker as its shared state, or a SyncRun from makeRun. Changes to the
 * account go through WhenIdle, which calls off a running sync and waits for Finish, so the sync
 * directory is not cleared or rewritten under a run.
 */
#include "app/sync/SyncService.h"

#include <chrono>
#include <condition_variable>
#include <limits>

#include <fmt/format.h>

#include "app/persistence/DataPersistenceManager.h"
#include "app/sync/AppFrameRecords.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"

namespace Larkspur::Sync {

namespace fs = std::filesystem;
using DataPersistence::DataPersistenceManager;
using Engine::Log;

// Start prefers makeRun, which needs no thread here; otherwise makeClient supplies the worker's
// client. With neither set, a due sync only moves the next round on.
SyncService::ClientMaker SyncService::makeClient;
SyncService::RunMaker SyncService::makeRun;

namespace {
// The words of the sync and of the account's check that the panel shows, for the catalogue
// (they are made in English where the data tool prints them, and translated where shown).
[[maybe_unused]] constexpr const char* kShownTexts[] = {
    Engine::N_("Offline: will sync when the server answers"),
    Engine::N_("Another device is syncing; will sync when it is done."),
    Engine::N_("The server refused the user name or app password."),
    Engine::N_("The server does not allow this folder to be used."),
    Engine::N_("The server has no such folder. Check the server's address."),
    Engine::N_("The server's address is not a WebDAV folder."),
    Engine::N_("The folder's parent does not exist on the server. Check the server's address."),
    Engine::N_("The server is full."),
    SyncReport::kCertificateRefused,
    SyncReport::kCertificateChanged,
    Engine::N_("Enter the server's address."),
    Engine::N_("The server's address cannot hold spaces."),
    Engine::N_("The server's address must start with https:// (plain http only to 127.0.0.1)."),
};
}  // namespace
std::function<std::int64_t()> SyncService::wallClock = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
};

// What the worker thread and the frame loop share for one sync.
struct SyncService::Worker {
    // The hand-over wakes through Wake() and not through its own copy of the callback, so clearing
    // `wake` silences both.
    Worker(std::function<void()> wakeLoop, fs::path dataDir)
        : wake(std::move(wakeLoop)), handOver([this] { Wake(); }, std::move(dataDir)) {}

    // The callback runs under wakeMutex. The destructor, which clears `wake` under the same mutex,
    // thus waits for a call in progress, and none follows it.
    void Wake() {
        std::lock_guard lock(wakeMutex);
        if (wake) wake();
    }
    // The pause between tries, cut short when the sync is called off.
    void Sleep(int ms) {
        std::unique_lock lock(mutex);
        sleeper.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cancel.load(); });
    }
    void Cancel() {
        {
            // Set under the mutex, or a sleeper that has just tested `cancel` but does not wait
            // yet would miss the notify and sleep its full time.
            std::lock_guard lock(mutex);
            cancel = true;
            sleeper.notify_all();
        }
        // Sleep and the wait for an answer block on different condition variables, so both have to
        // be woken.
        handOver.Cancel();
    }
    bool Finished() {
        std::lock_guard lock(mutex);
        return finished;
    }

    std::mutex wakeMutex;
    std::function<void()> wake;  // cleared before the service lets the worker go
    SyncHandOver handOver;
    // Atomic because the worker also reads it without the mutex, and its address goes to the
    // client.
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable sleeper;
    // Set together with report and cancelled under the mutex; once it is seen true, the worker
    // writes neither again.
    bool finished = false;
    bool cancelled = false;
    SyncReport report;
};

SyncService::SyncService(Engine::Runtime& runtime, fs::path home, std::unique_ptr<FrameRecords> records)
    : runtime_(runtime), home_(std::move(home)), records_(std::move(records)) {
    if (!records_) records_ = std::make_unique<AppFrameRecords>();
    // The password is not kept in memory between syncs, only whether there is one. Start loads the
    // account anew for each run.
    if (auto account = SyncAccount::Load(home_); account && account->Configured()) {
        hasPassword_ = !account->password.empty();
        account->password.clear();
        account_ = std::move(account);
    }
    last_ = SyncEngine::LastReport(SyncAccount::SyncDir(home_));
    // The first write sets the time and later ones do not push it back, so steady saving cannot
    // put a sync off for good. Start clears dueAt_, so a write during a run makes another sync due
    // after it.
    savedHandle_ = DataPersistenceManager::OnRecordWritten.Subscribe([this](const std::string&) {
        if (!account_ || dueAt_) return;
        dueAt_ = runtime_.time().time + kGatherSeconds;
    });
}

SyncService::~SyncService() {
    if (savedHandle_) DataPersistenceManager::OnRecordWritten.Unsubscribe(*savedHandle_);
    if (run_) run_->Cancel();
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->wakeMutex);
        worker_->wake = nullptr;
    }
    // Cancel has to come before the join: no frame will serve the worker any more, and one waiting
    // for an answer would otherwise never end.
    worker_->Cancel();
    if (thread_.joinable()) thread_.join();
}

SyncService* SyncService::Of(const Engine::Runtime& runtime) { return runtime.GetSystem<SyncService>(); }

void SyncService::Start(double now) {
    // Both times move before anything can return early, so a start that comes to nothing is not
    // tried again in every frame.
    dueAt_.reset();
    nextRound_ = now + kIntervalSeconds;
    auto account = SyncAccount::Load(home_);
    if (!account || !account->Configured()) {
        // Forgotten meanwhile (a reset of the data): the home is no longer shared.
        account_.reset();
        last_.reset();
        statusChanged.Raise();
        return;
    }
    Engine::Runtime* runtime = &runtime_;
    if (makeRun) {
        running_ = true;
        Log::Info("Sync: started");
        statusChanged.Raise();
        run_ = makeRun(*account, SyncAccount::SyncDir(home_), [runtime] { runtime->Wake(); });
        return;
    }
    if (!makeClient) return;
    running_ = true;
    worker_ = std::make_shared<Worker>([runtime] { runtime->Wake(); }, Engine::Paths::PersistentDataPath());
    Log::Info("Sync: started");
    statusChanged.Raise();
    // The thread works on its own copies of the account and the directory and on the shared
    // Worker, so account_ may change on the frame loop while it runs.
    thread_ = std::thread([worker = worker_, account = std::move(*account), syncDir = SyncAccount::SyncDir(home_)] {
        SyncReport report;
        bool cancelled = false;
        try {
            auto sleep = [w = worker.get()](int ms) { w->Sleep(ms); };
            std::unique_ptr<DavClient> client = makeClient(account, &worker->cancel, sleep);
            SyncEngine engine(syncDir, *client, worker->handOver, sleep);
            report = engine.Run();
            // A run that was called off may still return normally; it counts as cancelled too, so
            // that its report does not replace the last one.
            cancelled = worker->cancel.load();
        } catch (const SyncCancelled&) {
            cancelled = true;
        } catch (const std::exception& ex) {
            report.outcome = SyncReport::Outcome::Refused;
            report.message = std::string("The sync stopped: ") + ex.what();
        }
        {
            std::lock_guard lock(worker->mutex);
            worker->report = std::move(report);
            worker->cancelled = cancelled;
            worker->finished = true;
        }
        // Only after `finished` is set, so that the frame it brings about finds the run ready to
        // collect.
        worker->Wake();
    });
}

// Called once the run reports itself finished, so the join waits at most for the worker's last
// Wake. The run is moved out of its member first; the actions Finish calls then find the service
// idle. After the join the report can be read without the lock.
void SyncService::Collect() {
    if (run_) {
        std::unique_ptr<SyncRun> run = std::move(run_);
        Finish(run->Report(), run->Cancelled());
        return;
    }
    if (thread_.joinable()) thread_.join();
    std::shared_ptr<Worker> worker = std::move(worker_);
    Finish(std::move(worker->report), worker->cancelled);
}

// A cancelled run leaves last_ as it was. running_ falls before the actions run, so a WhenIdle
// called from one of them acts at once instead of looking for a run to cancel.
void SyncService::Finish(SyncReport report, bool cancelled) {
    running_ = false;
    if (!cancelled) {
        const SyncReport& r = report;
        if (r.outcome == SyncReport::Outcome::Synced)
            Log::Info(
                fmt::format("Sync: synced ({0} uploaded, {1} downloaded, {2} deleted here, {3} deleted on the server)",
                            r.uploaded.size(), r.downloaded.size(), r.deletedHere.size(), r.deletedThere.size()));
        else Log::Warning("Sync: " + r.message);
        last_ = std::move(report);
    } else {
        Log::Info("Sync: called off");
    }
    if (account_ && !SyncAccount::Load(home_)) {
        // Forgotten while it ran (a reset of the data).
        account_.reset();
        last_.reset();
    }
    // Taken out of the member before the loop, so an action cannot change the list being walked.
    // They run in the order they were queued: a StopSharing followed by a Connect clears the
    // directory first and then saves the new account.
    auto actions = std::move(whenIdle_);
    whenIdle_.clear();
    for (auto& action : actions) action();
    statusChanged.Raise();
}

// Runs the action before returning when idle; otherwise it calls off the sync and returns, and
// Finish runs the action in a later frame.
void SyncService::WhenIdle(std::function<void()> action) {
    if (!running_) {
        action();
        return;
    }
    if (run_) run_->Cancel();
    else worker_->Cancel();
    whenIdle_.push_back(std::move(action));
}

void SyncService::EarlyUpdate(Engine::Runtime& runtime) {
    const double now = runtime.time().time;
    if (!started_) {
        // At start: the first frame syncs.
        started_ = true;
        if (account_) dueAt_ = now;
    }
    if (worker_) {
        // Served before the check for the end. Collect may run an action that calls SyncNow, and
        // the test at the bottom can then start the next sync in this same frame.
        worker_->handOver.Serve(*records_);
        if (worker_->Finished()) Collect();
    } else if (run_) {
        run_->Serve(*records_);
        if (run_->Finished()) Collect();
    }
    if (running_ || !account_) return;
    if ((dueAt_ && now >= *dueAt_) || now >= nextRound_) Start(now);
}

// An unanswered question keeps frames coming until the records can be reached.
bool SyncService::WantsNextFrame(const Engine::Runtime&) const {
    if (run_) return run_->HasQuestion() || run_->Finished();
    return worker_ && (worker_->handOver.HasQuestion() || worker_->Finished());
}

double SyncService::NextWakeTime(const Engine::Runtime&) const {
    // No timed wake during a run: the worker's or the run's own wake calls ask for the frames it
    // needs.
    if (running_ || !account_) return std::numeric_limits<double>::infinity();
    return dueAt_ ? std::min(*dueAt_, nextRound_) : nextRound_;
}

// During a run this does not start a second one; dueAt_ stays set and the sync follows when the
// run has ended.
void SyncService::SyncNow() {
    if (!account_) return;
    dueAt_ = runtime_.time().time;
    runtime_.RequestFrame();
}

// Works as far as it can: a missing directory ends the loop at once, and an entry that cannot be
// removed is passed over.
void SyncService::ForgetSyncState(bool keepAccount) {
    const fs::path dir = SyncAccount::SyncDir(home_);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (keepAccount && (name == "account.json" || name == "password")) continue;
        std::error_code rec;
        fs::remove_all(it->path(), rec);
    }
}

// Returns the problem with the input, or nothing once the input is accepted. Saving may come
// later, after a running sync has ended, so its failure is shown through last_ instead.
std::optional<std::string> SyncService::Connect(const std::string& server, const std::string& user,
                                                const std::string& password, const std::string& folderIn) {
    if (auto problem = SyncAccount::CheckServer(server)) return std::string(Engine::Tr(problem->c_str()));
    if (user.empty()) return std::string(Engine::Tr("Enter the user name."));
    if (password.empty() && !hasPassword_) return std::string(Engine::Tr("Enter the app password."));
    const std::string folder = SyncAccount::NormalFolder(folderIn);

    SyncAccount account;
    account.server = server;
    account.user = user;
    account.folder = folder;
    // The password is not compared: a new password alone keeps the sync state, while another
    // server, user or folder, or a first connection, discards it.
    const bool elsewhere = !account_ || account_->server != server || account_->user != user ||
                           account_->folder != folder;
    // Read here and not in the action, because ForgetSyncState(false) there deletes the saved
    // password and the trusted certificate along with the rest.
    const auto saved = SyncAccount::Load(home_);
    // A certificate trusted, and a file of authorities, go with the server they were for.
    if (saved && saved->server == server) {
        account.trustedCertificate = saved->trustedCertificate;
        account.caFile = saved->caFile;
    }
    if (password.empty()) {
        // The saved one stays; it is written again only if the sharing starts afresh.
        if (saved) account.password = saved->password;
    } else {
        account.password = password;
    }
    account_ = account;
    account_->password.clear();
    hasPassword_ = true;
    last_.reset();
    WhenIdle([this, account, elsewhere, typed = !password.empty()] {
        // Another folder: what was agreed with the old one says nothing about the new one.
        if (elsewhere) ForgetSyncState(false);
        if (const Engine::Result<void> saved = SyncAccount::Save(home_, account, elsewhere || typed); !saved) {
            Log::Error("Sync: the account could not be kept: " + saved.reason());
            SyncReport failed;
            failed.outcome = SyncReport::Outcome::Refused;
            failed.message = Engine::Tr("The account could not be saved on this device.");
            failed.finishedAt = wallClock();
            last_ = failed;
            return;
        }
        Log::Info("Sync: sharing through " + Engine::Printable(account.server) + " as " +
                  Engine::Printable(account.user) + ", folder " + Engine::Printable(account.folder));
        SyncNow();
    });
    statusChanged.Raise();
    return std::nullopt;
}

void SyncService::StopSharing() {
    if (!account_) return;
    // Cleared before WhenIdle, so that no save or round makes a new sync due while the old one is
    // ending.
    account_.reset();
    hasPassword_ = false;
    last_.reset();
    dueAt_.reset();
    WhenIdle([this] {
        ForgetSyncState(false);
        Log::Info("Sync: sharing stopped; the charts stay on this device");
    });
    statusChanged.Raise();
}

std::optional<std::string> SyncService::RefusedCertificate() const {
    if (!account_ || running_ || !last_ || last_->certificate.empty()) return std::nullopt;
    return last_->certificate;
}

void SyncService::TrustCertificate(const std::string& fingerprintIn) {
    const auto fingerprint = SyncAccount::NormalFingerprint(fingerprintIn);
    if (!account_ || !fingerprint) return;
    last_.reset();
    WhenIdle([this, fp = *fingerprint] {
        // Loaded when the action runs, not when it is queued: a Connect queued earlier may have
        // saved another account, or a StopSharing removed it.
        auto account = SyncAccount::Load(home_);
        if (!account || !account->Configured()) return;
        account->trustedCertificate = fp;
        if (const Engine::Result<void> saved = SyncAccount::Save(home_, *account, false); !saved) {
            Log::Error("Sync: the account could not be kept: " + saved.reason());
            return;
        }
        Log::Info("Sync: the server's certificate of SHA-256 fingerprint " + fp + " is trusted");
        SyncNow();
    });
    statusChanged.Raise();
}

std::string SyncService::StatusText() const {
    using Engine::Tr;
    using Engine::TrNF;
    if (!account_) return Tr("Not shared: the charts are on this device only.");
    if (running_) return Tr("Syncing…");
    if (!last_) return Tr("Not synced yet.");
    // The sync's own words (its report is also what the data tool prints), in the language shown
    // where the catalogue has them.
    if (last_->outcome != SyncReport::Outcome::Synced) return Tr(last_->message.c_str());
    // A clock set back since the last sync would give a negative age; it counts as 0 and shows as
    // just now.
    const std::int64_t ago = std::max<std::int64_t>(0, wallClock() - last_->finishedAt);
    const auto n = [](std::int64_t v) { return static_cast<unsigned long>(v); };
    // Whole units, rounded down: 59 seconds is still just now, 3599 gives 59 minutes, 7300 gives 2
    // hours and 172799 gives 1 day.
    if (ago < 60) return Tr("Synced just now");
    if (ago < 3600) return TrNF("Synced {0} minute ago", "Synced {0} minutes ago", n(ago / 60), ago / 60);
    if (ago < 86400) return TrNF("Synced {0} hour ago", "Synced {0} hours ago", n(ago / 3600), ago / 3600);
    return TrNF("Synced {0} day ago", "Synced {0} days ago", n(ago / 86400), ago / 86400);
}

}  // namespace Larkspur::Sync
