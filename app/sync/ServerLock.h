#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/sync/DavClient.h"

namespace Larkspur::Sync {

// The family folder's lock, so that one device at a time writes to it: a folder "sync-lock/"
// made with MKCOL, which most WebDAV servers make only where none is (they answer 405 when one
// is), holding "owner.json" with the device and the run that made it, read back a moment
// after it is written (a server that answers MKCOL as made where the folder was there leaves
// the last of two owners written, and the other steps back). No server is trusted to check
// If-Match at the moment it writes, so this is what keeps two devices' uploads of one chart
// from landing over each other unseen.
//
// A lock left by a device that stopped mid-sync (killed, gone offline) is taken over: at once
// by the device that left it, by another once its owner file stood unchanged for a whole lease
// (its holder writes it again at least three times a lease while it writes to the folder).
class ServerLock {
public:
    static constexpr const char* kFolder = "sync-lock/";
    static constexpr const char* kOwnerFile = "sync-lock/owner.json";

    enum class Outcome { Taken, Busy, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        DavResponse response;  // Failed: the answer that ended it
    };

    ServerLock(DavClient& client, std::function<void(int)> sleep, std::string device, double leaseSeconds);

    // Waits for the lock up to a lease and a little more. 409 (no folder yet) is Failed with
    // that answer: the caller makes the folder and asks again.
    Result Take();
    // Written again when a third of the lease has passed since it was last written.
    std::optional<DavResponse> Refresh();
    // Removes the lock if this device holds it; an answer that does not come leaves it to
    // be taken over.
    void Release();
    bool Held() const { return held_; }

    // The pause between writing the owner file and reading it back.
    int settleMs = 500;

private:
    using Clock = std::chrono::steady_clock;
    std::string OwnerText() const;
    std::optional<DavResponse> WriteOwner();
    // Whether the owner file names this device (and, `thisRun`, this run of it).
    bool IsOwner(const std::string& ownerText, bool thisRun) const;

    DavClient& client_;
    std::function<void(int)> sleep_;
    std::string device_;
    std::string token_;  // this run's, so a lock taken over by another is told apart
    double leaseSeconds_;
    bool held_ = false;
    long beat_ = 0;
    Clock::time_point written_{};
};

}  // namespace Larkspur::Sync
