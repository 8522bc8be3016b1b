#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/WeekArchive.h"
#include "app/sync/DavClient.h"
#include "app/sync/LocalRecords.h"
#include "app/sync/ServerLock.h"
#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"

namespace Larkspur::Sync {

// What one sync did, and how it ended.
struct SyncReport {
    enum class Outcome { Synced, Offline, Refused };
    Outcome outcome = Outcome::Synced;
    std::string message;                    // plain words for the parent when it did not end in Synced
    std::vector<std::string> uploaded;      // records sent to the server
    std::vector<std::string> downloaded;    // records changed here from the server
    std::vector<std::string> deletedHere;   // charts deleted here because another device deleted them
    std::vector<std::string> deletedThere;  // charts deleted on the server because they were deleted here
    std::vector<std::pair<std::string, std::string>> moved;  // a chart made here moved to a free id
    std::vector<std::string> weeksUploaded;                  // charts whose past weeks were sent to the server
    std::vector<std::string> weeksDownloaded;                // charts whose past weeks changed here from the server
    std::int64_t finishedAt = 0;                             // Unix seconds
    // Refused for the server's certificate: its SHA-256 fingerprint ("AB:CD:…"), for the parent to
    // compare and trust, and whether it replaced one trusted before.
    std::string certificate;
    bool certificateChanged = false;

    // The words of a refused certificate.
    static constexpr const char* kCertificateRefused = Engine::N_(
        "The server's certificate was refused: no authority this device knows has signed it.");
    static constexpr const char* kCertificateChanged = Engine::N_(
        "The server's certificate has changed since it was trusted, and was refused.");

    bool Changed() const { return !downloaded.empty() || !deletedHere.empty() || !moved.empty(); }
    // One line per thing that moved, as the data tool prints them.
    std::vector<std::string> Lines() const;
    std::string ToJson() const;
    static std::optional<SyncReport> FromJson(const std::string& text);
};

// One sync of a home's records with a WebDAV folder. Each record is "<id>/data.json" in the
// folder, a chart's past weeks "<id>/weeks.json" beside it; "deleted.json" lists the ids of
// charts deleted on any device, with the time. The copy both sides last agreed on is kept
// under "<home>/sync/base/" (the past weeks under "<home>/sync/weeks/"), with the server's
// ETags in "<home>/sync/state.json", so the next sync merges three ways (the past weeks as a
// union) and uploads only what changed. Each step is written before the next one starts, so a
// sync killed at any point loses nothing and the next one finishes the work. Blocking: run it
// on a worker thread. Its parts: SyncEngine.cpp (the run, the folder's lock, the listing and
// the deletions), SyncEngineState.cpp (its state, the copies agreed on, the report),
// SyncEngineRecords.cpp (one record's sync, moves to a free id) and SyncEngineWeeks.cpp (the
// past weeks).
class SyncEngine {
public:
    static constexpr int kMaxAttempts = 6;  // per record, when the server keeps refusing with 412

    SyncEngine(std::filesystem::path syncDir, DavClient& client, LocalRecords& local,
               std::function<void(int milliseconds)> sleep);

    SyncReport Run();

    // The last report written by Run (for "sync --status" and the settings screen).
    static std::optional<SyncReport> LastReport(const std::filesystem::path& syncDir);
    // The manage record is merged, never moved to another id.
    std::string manageProfileId = "manage";
    // How long the folder's lock may stand unwritten before another device takes it over.
    double lockLeaseSeconds = 30;
    // Where the server makes a folder that is there: the pause before the lock's owner file is
    // read back.
    int lockSettleMs = 500;

    // Ends this device's sharing (a reset of its data): a sync running in this process stops
    // before its next write, then the account, the copies agreed on and the sync's state go
    // (the whole of `syncDir`, the account first), so no later sync takes the home's emptiness
    // for deletions. False, with an error logged, when something could not be removed.
    static bool Forget(const std::filesystem::path& syncDir);

private:
    struct Deletion {
        std::string profileId;
        std::int64_t deletedAt = 0;  // packed date
    };
    struct WeeksState {
        std::string etag;  // of the server's "<id>/weeks.json" when the two last agreed
        std::string hash;  // of this device's weeks.json then
    };
    struct State {
        std::map<std::string, std::string> etags;  // id -> ETag of the server's copy at the base
        std::map<std::string, WeeksState> weeks;
        // id -> the identity of this device's file of the record when it was last found as
        // agreed (LocalRecords::SettledFile)
        std::map<std::string, Engine::AtomicFile::Identity> settled;
        std::string deletedEtag;
        std::vector<Deletion> deleted;
    };

    // Thrown by the first write of a pass run without the folder's lock.
    struct NeedLock {};
    // Thrown to end a run when the server does not answer or refuses.
    struct Stop {
        Stop(SyncReport::Outcome o, std::string m, std::string cert = {}, bool changed = false)
            : outcome(o), message(std::move(m)), certificate(std::move(cert)), certificateChanged(changed) {}
        SyncReport::Outcome outcome;
        std::string message;
        std::string certificate;  // a refused certificate's fingerprint
        bool certificateChanged = false;
    };

    void RunPass();
    // Whether this device changed something since the last sync (a record or its past weeks
    // saved after the sync's state, a chart made or deleted, work a killed sync left): then the
    // folder's lock is taken before the listing, which is read once. Only a guess of the
    // cost: a pass that finds something to write without the lock takes it and lists again.
    bool LikelyToWrite();
    std::string DeviceId();
    void TakeLock();
    // Before each write to the server: the lock held (else NeedLock) and kept fresh.
    void BeforeServerWrite();
    static bool StorableId(const std::string& id);
    static std::optional<std::string> Condition(const std::string& etag, bool exists);
    void TakeDeletions(const std::string& text);
    void LoadState();
    void SaveState();
    void NoteState();
    std::optional<DataPersistence::AppData> ReadBase(const std::string& id) const;
    void WriteBase(const std::string& id, const DataPersistence::AppData& record);
    void RemoveBase(const std::string& id);
    std::optional<DataPersistence::AppData> ReadPending(const std::string& id) const;
    void WritePending(const std::string& id, const DataPersistence::AppData& record);
    void RemovePending(const std::string& id);
    std::set<std::string> BaseIds() const;

    std::map<std::string, std::string> ListRemote();
    void FetchDeletions();
    void RecordDeletion(const std::string& id);
    bool IsDeleted(const std::string& id) const;

    // True when the record stands here and on the server once it is done.
    bool SyncOne(const std::string& id);
    // Unchanged on both sides since the two agreed, known without reading the record: the
    // server lists the ETag agreed on, and this device's file is the very one found as agreed.
    bool KnownUnchanged(const std::string& id);
    void SyncWeeks(const std::string& id);
    void DeleteRemote(const std::string& id);
    void CopyWeeks(const std::string& from, const std::string& to);
    // The server's past weeks of a chart as the two last agreed ("<syncDir>/weeks/<id>.json").
    std::optional<DataPersistence::WeekHistory> ReadWeeksBase(const std::string& id) const;
    // Stops the run (throws Stop) when this device's sharing was forgotten since it began.
    void CheckShared() const;
    // A file of the sync's own, written unless the sharing was forgotten.
    void Keep(const std::filesystem::path& file, const std::string& bytes);
    // The server's copy; nothing when there is none, or (`unsound`) when it is not a record of the app.
    std::optional<DataPersistence::AppData> FetchRecord(const std::string& id, std::string& etag, bool& unsound);
    // Uploads; true on success, false on 412 (the caller fetches and merges again).
    bool Upload(const std::string& id, const DataPersistence::AppData& record,
                const std::optional<std::string>& ifMatch);
    void SetLocal(const std::string& id, const std::optional<DataPersistence::AppData>& expected,
                  const std::optional<DataPersistence::AppData>& record);
    void MoveLocal(const std::string& id, const DataPersistence::AppData& ours);
    void EndMove(const std::string& id);
    void EndIncoming(const std::string& id);
    std::optional<std::pair<std::string, DataPersistence::AppData>> ReadMove(const std::string& id) const;
    std::string NextFreeId() const;
    [[noreturn]] void Fail(const DavResponse& response, const std::string& what) const;
    void EnsureFolder(const std::string& path);

    std::filesystem::path syncDir_;
    DavClient& client_;
    LocalRecords& local_;
    std::function<void(int)> sleep_;
    State state_;
    SyncReport report_;
    std::map<std::string, std::string> remote_;       // id -> ETag of "<id>/data.json" on the server
    std::map<std::string, std::string> remoteWeeks_;  // id -> ETag of "<id>/weeks.json" on the server
    bool deletedListed_ = false;                      // "deleted.json" is on the server
    std::string deletedEtag_;                         // its ETag as listed (empty where the server lists none)
    std::unique_ptr<ServerLock> lock_;
    std::uint64_t generation_ = 0;  // of the sharing, when the run began
    std::set<std::string> localIds_;
    std::set<std::string> folders_;  // profile folders known to exist on the server
    std::chrono::steady_clock::time_point lastStateWrite_{};
};

}  // namespace Larkspur::Sync
