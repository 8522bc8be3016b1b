#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sync/DavClient.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngine.h"
#include "app/sync/SyncHandOver.h"
#include "engine/core/Event.h"
#include "engine/core/System.h"

namespace Engine {
class Runtime;
}

namespace Larkspur::Sync {

// A sync run elsewhere than on the app's own worker thread (the browser runs it in a Web Worker,
// web/WebSync.cpp): its questions about the records are answered on the frame loop, as those
// of the thread's SyncHandOver are.
class SyncRun {
public:
    virtual ~SyncRun() = default;
    // The frame loop's side: answers the question waiting, if any. Never waits.
    virtual void Serve(FrameRecords& records) = 0;
    virtual bool HasQuestion() const = 0;
    virtual bool Finished() const = 0;
    // Breaks the run off; it finishes (Finished) once it has stopped.
    virtual void Cancel() = 0;
    // Once finished: how it ended, and whether it was called off.
    virtual SyncReport Report() const = 0;
    virtual bool Cancelled() const = 0;
};

// The running app's sharing: syncs the home with its WebDAV folder at start, two seconds after
// a save (the saves of those two seconds go together), on "Sync now" and every five minutes.
// Each sync runs on a worker thread; its questions about the records and its result are handed
// to the frame loop (SyncHandOver), which is woken for them, so no frame waits on the network
// and the home's files are read and written only on the frame loop. Offline, the app goes on as
// before and the next sync catches up.
class SyncService : public Engine::System {
public:
    // Makes the client for an account; `cancel` breaks off its requests, `sleep` is its pause
    // between tries. Set by a program that has a transport (the desktop); without one the app
    // has no sharing.
    using ClientMaker = std::function<std::unique_ptr<DavClient>(
        const SyncAccount& account, const std::atomic<bool>* cancel, std::function<void(int)> sleep)>;
    static ClientMaker makeClient;
    // Starts a sync of `syncDir` for the account off the frame loop; `wake` wakes the frame loop
    // when the run has a question or has finished. Set by a program whose syncs run elsewhere
    // (the browser); where it is set, `makeClient` is not used.
    using RunMaker = std::function<std::unique_ptr<SyncRun>(
        const SyncAccount& account, const std::filesystem::path& syncDir, std::function<void()> wake)>;
    static RunMaker makeRun;
    // Whether the program has a transport at all: without one the app has no sharing.
    static bool Available() { return makeClient || makeRun; }
    // The wall clock in Unix seconds, for "Synced 2 minutes ago" (tests set their own).
    static std::function<std::int64_t()> wallClock;

    static constexpr double kGatherSeconds = 2.0;
    static constexpr double kIntervalSeconds = 300.0;

    SyncService(Engine::Runtime& runtime, std::filesystem::path home, std::unique_ptr<FrameRecords> records = nullptr);
    ~SyncService() override;
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // The runtime's service; nothing where the app has no sharing.
    static SyncService* Of(const Engine::Runtime& runtime);

    // The account (its password left out); nothing while the home is not shared.
    const std::optional<SyncAccount>& account() const { return account_; }
    bool HasPassword() const { return hasPassword_; }
    // Keeps the account (the password only when one is typed: empty keeps the saved one) and
    // syncs. Another server, user or folder starts the sharing afresh. Returns why it cannot, in
    // plain words.
    std::optional<std::string> Connect(const std::string& server, const std::string& user, const std::string& password,
                                       const std::string& folder);
    // The home is no longer shared: the account and the sync's own copies go (once a sync under
    // way has stopped); the charts stay on this device as they are.
    void StopSharing();
    // The server's certificate of this fingerprint (the one the last sync refused) is trusted for
    // the account from now on, and no other: kept with the account, and the sync starts again.
    void TrustCertificate(const std::string& fingerprint);
    // The certificate the last sync refused, for the parent to compare and trust; nothing when
    // it was not refused for its certificate.
    std::optional<std::string> RefusedCertificate() const;
    void SyncNow();
    bool Running() const { return running_; }
    const std::optional<SyncReport>& lastReport() const { return last_; }
    // The status line: "Synced 2 minutes ago", "Syncing…", the offline note or the refusal.
    std::string StatusText() const;
    // Raised on the frame loop when the status changes (a sync starts or ends, the account).
    Engine::Event<> statusChanged;

    void EarlyUpdate(Engine::Runtime& runtime) override;
    bool WantsNextFrame(const Engine::Runtime& runtime) const override;
    double NextWakeTime(const Engine::Runtime& runtime) const override;
    bool WaitsOffThread(const Engine::Runtime&) const override { return running_; }

private:
    struct Worker;
    void Start(double now);
    void Collect();
    void Finish(SyncReport report, bool cancelled);
    void WhenIdle(std::function<void()> action);
    void ForgetSyncState(bool keepAccount);

    Engine::Runtime& runtime_;
    std::filesystem::path home_;
    std::unique_ptr<FrameRecords> records_;
    std::optional<SyncAccount> account_;
    bool hasPassword_ = false;
    bool started_ = false;
    bool running_ = false;
    std::optional<double> dueAt_;  // frame clock: the next sync asked for
    double nextRound_ = 0;         // frame clock: the next sync of the five-minute round
    std::shared_ptr<Worker> worker_;
    std::unique_ptr<SyncRun> run_;
    std::thread thread_;
    std::vector<std::function<void()>> whenIdle_;
    std::optional<SyncReport> last_;
    std::optional<Engine::Event<const std::string&>::Handle> savedHandle_;
};

}  // namespace Larkspur::Sync
