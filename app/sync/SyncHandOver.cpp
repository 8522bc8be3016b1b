/*
 * Carries a worker thread's record calls to the frame loop and brings the answers back. A call
 * wraps its work in a lambda, AskFrameLoop puts that in the single slot question_ and sleeps, and
 * Serve runs it and wakes the worker. mutex_ guards the slot and its flags; records_ needs no
 * lock, since only the worker's calls touch it. With one slot, those calls must come from one
 * thread, one after another.
 */
#include "app/sync/SyncHandOver.h"

#include <stdexcept>
#include <utility>

namespace Larkspur::Sync {

using DataPersistence::AppData;

void SyncHandOver::AskFrameLoop(const std::function<bool(FrameRecords&)>& ask) {
    std::unique_lock lock(mutex_);
    if (cancelled_) throw SyncCancelled{};
    question_ = ask;
    waiting_ = true;
    // wake_ runs without the mutex, so the frame loop can take it at once. If Serve answers before
    // the lock is taken again, waiting_ is already false and the wait below returns immediately.
    lock.unlock();
    if (wake_) wake_();
    lock.lock();
    answered_.wait(lock, [&] { return !waiting_ || cancelled_; });
    if (waiting_) {
        // Called off while the question waited: the frame loop never runs it now.
        waiting_ = false;
        question_ = nullptr;
        throw SyncCancelled{};
    }
    if (!failure_.empty()) throw std::runtime_error(std::exchange(failure_, {}));
}

void SyncHandOver::Serve(FrameRecords& records) {
    std::function<bool(FrameRecords&)> ask;
    {
        std::lock_guard lock(mutex_);
        if (!waiting_ || cancelled_) return;
        ask = question_;
    }
    // Run without the lock: the worker only waits meanwhile, and `ask` writes the answer into
    // the worker's own variables.
    std::string failure;
    try {
        if (!ask(records)) return;  // asked again in the next frame
    } catch (const std::exception& ex) {
        failure = ex.what();
    }
    std::lock_guard lock(mutex_);
    waiting_ = false;
    question_ = nullptr;
    failure_ = failure;
    answered_.notify_all();
}

// Stays true after an `ask` that returned false, since Serve then leaves the question in its slot.
bool SyncHandOver::HasQuestion() const {
    std::lock_guard lock(mutex_);
    return waiting_ && !cancelled_;
}

void SyncHandOver::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    answered_.notify_all();
}

bool SyncHandOver::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void SyncHandOver::LoadSnapshot() {
    if (records_) return;
    std::optional<std::map<std::string, AppData>> snapshot;
    AskFrameLoop([&](FrameRecords& frame) {
        snapshot = frame.Snapshot();
        return snapshot.has_value();
    });
    // Reached only with a snapshot: a false from the lambda keeps the question open, and a failure
    // or a cancel throws past this line.
    records_ = std::move(snapshot);
}

std::vector<std::string> SyncHandOver::ListIds() {
    LoadSnapshot();
    std::vector<std::string> ids;
    for (const auto& [id, record] : *records_) ids.push_back(id);
    return ids;
}

std::optional<AppData> SyncHandOver::Read(const std::string& profileId) {
    LoadSnapshot();
    const auto it = records_->find(profileId);
    if (it == records_->end()) return std::nullopt;
    return it->second;
}

// An empty `record` deletes the chart. After a false, records_ already holds the frame loop's
// newer record, so the next Read gives that one without a new snapshot.
bool SyncHandOver::Replace(const std::string& profileId, const std::optional<AppData>& expected,
                           const std::optional<AppData>& record) {
    LoadSnapshot();
    FrameRecords::Outcome outcome;
    AskFrameLoop([&](FrameRecords& frame) {
        outcome = frame.Replace(profileId, expected, record);
        return true;
    });
    switch (outcome.kind) {
        case FrameRecords::Outcome::Kind::Replaced:
            if (record) (*records_)[profileId] = *record;
            else records_->erase(profileId);
            return true;
        case FrameRecords::Outcome::Kind::Changed:
            // Changed on the frame loop since it was read: the sync reads it again and merges.
            if (outcome.current) (*records_)[profileId] = *outcome.current;
            else records_->erase(profileId);
            return false;
        case FrameRecords::Outcome::Kind::Failed: break;
    }
    throw std::runtime_error("this device could not save chart " + profileId + ": " + outcome.reason);
}

// Not answered from records_: each call asks the frame loop, so the weeks are as they stand in
// that frame.
DataPersistence::WeekHistory SyncHandOver::LoadWeeks(const std::string& profileId) {
    DataPersistence::WeekHistory weeks;
    AskFrameLoop([&](FrameRecords& frame) {
        weeks = frame.LoadWeeks(profileId);
        return true;
    });
    return weeks;
}

bool SyncHandOver::UpdateWeeks(const std::string& profileId,
                               const std::function<void(DataPersistence::WeekHistory&)>& change) {
    bool written = false;
    AskFrameLoop([&](FrameRecords& frame) {
        written = frame.UpdateWeeks(profileId, change);
        return true;
    });
    return written;
}

}  // namespace Larkspur::Sync
