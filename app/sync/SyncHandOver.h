#pragma once
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/sync/LocalRecords.h"

namespace Larkspur::Sync {

// Thrown on the worker when the sync is called off (the app closes, sharing is stopped). Not a
// std::exception, so that it passes through the sync's own handlers and ends the run as a kill
// would, which loses nothing.
struct SyncCancelled {};

// The app's records as the frame loop has them, on the frame loop's side of a sync.
class FrameRecords {
public:
    struct Outcome {
        enum class Kind { Replaced, Changed, Failed } kind = Kind::Failed;
        std::optional<DataPersistence::AppData> current;  // Changed: what the record is now
        std::string reason;                               // Failed: why, in plain words
    };
    virtual ~FrameRecords() = default;
    // Every record with its id. Nothing when the records cannot be reached now (no scene holds them).
    virtual std::optional<std::map<std::string, DataPersistence::AppData>> Snapshot() = 0;
    virtual Outcome Replace(const std::string& profileId, const std::optional<DataPersistence::AppData>& expected,
                            const std::optional<DataPersistence::AppData>& record) = 0;
    // The record's past weeks, and a change of them while the record stands (as LocalRecords).
    virtual DataPersistence::WeekHistory LoadWeeks(const std::string& profileId) = 0;
    virtual bool UpdateWeeks(const std::string& profileId,
                             const std::function<void(DataPersistence::WeekHistory&)>& change) = 0;
};

// A sync's records on the worker, handed over to the frame loop: the worker asks, the frame
// loop answers in its next frame (Serve), the worker waits for the answer. So the home's files
// are read and written only on the frame loop, between its own saves, and a record that changed
// there since the worker read it is refused and merged again, never overwritten. The records
// are read once when a sync starts (the worker then reads its own copy) and every write goes
// to the frame loop.
class SyncHandOver : public LocalRecords {
public:
    // `wake` is called on the worker whenever a question waits for the frame loop. `dataDir` is
    // the app's data directory, where each record's directory is.
    SyncHandOver(std::function<void()> wake, std::filesystem::path dataDir)
        : wake_(std::move(wake)), dataDir_(std::move(dataDir)) {}

    // The worker's side (LocalRecords). Throw SyncCancelled once Cancel was called, and
    // std::runtime_error when the frame loop could not write a record.
    std::vector<std::string> ListIds() override;
    std::optional<DataPersistence::AppData> Read(const std::string& profileId) override;
    bool Replace(const std::string& profileId, const std::optional<DataPersistence::AppData>& expected,
                 const std::optional<DataPersistence::AppData>& record) override;
    // The past weeks' file is read here to see whether it changed; they are loaded and changed
    // on the frame loop, which finds a chart deleted there meanwhile.
    std::filesystem::path ProfileDirectory(const std::string& profileId) override { return dataDir_ / profileId; }
    DataPersistence::WeekHistory LoadWeeks(const std::string& profileId) override;
    bool UpdateWeeks(const std::string& profileId,
                     const std::function<void(DataPersistence::WeekHistory&)>& change) override;

    // The frame loop's side: answers the question waiting, if any. Never waits.
    void Serve(FrameRecords& records);
    bool HasQuestion() const;
    // From either side: no question is answered any more, the worker's waits end.
    void Cancel();
    bool Cancelled() const;

private:
    // Runs `ask` on the frame loop and waits for it; false when the records could not be
    // reached (asked again in a later frame).
    void AskFrameLoop(const std::function<bool(FrameRecords&)>& ask);
    void LoadSnapshot();

    std::function<void()> wake_;
    std::filesystem::path dataDir_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::function<bool(FrameRecords&)> question_;
    bool waiting_ = false;
    bool cancelled_ = false;
    std::string failure_;  // what the frame loop threw while answering
    // The worker's copy of the records, read at the start and kept in step with its writes.
    std::optional<std::map<std::string, DataPersistence::AppData>> records_;
};

}  // namespace Larkspur::Sync
