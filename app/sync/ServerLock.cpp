#include "app/sync/ServerLock.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Larkspur::Sync {

ServerLock::ServerLock(DavClient& client, std::function<void(int)> sleep, std::string device, double leaseSeconds)
    : client_(client), sleep_(std::move(sleep)), device_(std::move(device)), leaseSeconds_(leaseSeconds) {
    std::random_device rd;
    token_ = fmt::format("{0:08x}{1:08x}", rd(), rd());
}

std::string ServerLock::OwnerText() const {
    return nlohmann::json{{"device", device_}, {"token", token_}, {"beat", beat_}}.dump();
}

bool ServerLock::IsOwner(const std::string& ownerText, bool thisRun) const {
    try {
        const auto j = nlohmann::json::parse(ownerText);
        if (!j.is_object() || j.value("device", std::string()) != device_) return false;
        return !thisRun || j.value("token", std::string()) == token_;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<DavResponse> ServerLock::WriteOwner() {
    ++beat_;
    DavResponse r;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) sleep_(100 << attempt);
        // Created, or (taken over, refreshed) replaced: no condition is what keeps it.
        r = client_.Put(kOwnerFile, OwnerText(), std::nullopt);
        if (r.status == 412) r = client_.Put(kOwnerFile, OwnerText(), std::string("*"));
        // 423: another upload at the same moment; 403: what Apache answers now and then to an
        // upload into a folder another device is making or taking apart at that moment.
        if (r.status != 423 && r.status != 403) break;
    }
    if (!r.Ok()) return r;
    written_ = Clock::now();
    return std::nullopt;
}

ServerLock::Result ServerLock::Take() {
    const auto lease = std::chrono::milliseconds(static_cast<long>(leaseSeconds_ * 1000));
    const auto deadline = Clock::now() + lease + std::chrono::seconds(2);
    std::optional<std::string> seen;  // the owner file as last read, and since when
    Clock::time_point seenSince{};
    int pause = 100;
    // Whether the server refuses to make a folder that is there: asked of the family's folder
    // itself (made by the first answer where it was missing).
    DavResponse probe = client_.Mkcol("");
    if (probe.Ok()) probe = client_.Mkcol("");
    if (!probe.Answered()) return {Outcome::Failed, probe};
    const bool exclusive = probe.status == 405;
    int refusals = 0;
    for (;;) {
        std::string text;  // the owner file of a lock another device holds
        const DavResponse made = client_.Mkcol(kFolder);
        // A refusal may come of another device's lock made or taken apart at that moment (Apache
        // answers 403 to the second of two MKCOLs at once and now and then to a GET in a folder
        // being removed, a folder gone answers 404 or 409):
        // asked again a few times, waiting longer each time (ten devices may be at it at once),
        // as a refusal that stays is the server's word.
        // Still refused when the time to wait for the lock is up, the lock was being made and
        // taken apart by other devices all along: busy, as when it is held.
        auto refused = [&](const DavResponse& r) -> std::optional<Result> {
            if (!r.Answered() || ++refusals > 10) return Result{Outcome::Failed, r};
            if (Clock::now() >= deadline) return Result{Outcome::Busy, {}};
            sleep_(pause);
            pause = std::min(pause * 2, 800);
            return std::nullopt;
        };
        if (!made.Ok() && made.status != 405) {
            if (auto end = refused(made)) return *end;
            continue;
        }
        if (made.status == 405) refusals = 0;
        const DavResponse owner = client_.Get(kOwnerFile);
        if (!owner.Ok() && owner.status != 404) {
            if (auto end = refused(owner)) return *end;
            continue;
        }
        text = owner.Ok() ? owner.body : std::string();
        if (IsOwner(text, false) || (made.Ok() && text.empty())) {
            // Made now, or left by a sync of this device cut short (nothing else of this
            // device syncs meanwhile). Where the server answers MKCOL on a folder that is there
            // as if it made it, taken once the owner file, read back after a moment, names this
            // run: of two devices that wrote it at once, one reads the other's.
            if (auto failed = WriteOwner()) {
                if (auto end = refused(*failed)) return *end;
                continue;
            }
            if (exclusive || !made.Ok()) {
                held_ = true;
                return {Outcome::Taken, {}};
            }
            sleep_(settleMs);
            const DavResponse back = client_.Get(kOwnerFile);
            if (!back.Answered()) return {Outcome::Failed, back};
            if (back.Ok() && IsOwner(back.body, true)) {
                held_ = true;
                return {Outcome::Taken, {}};
            }
            text = back.Ok() ? back.body : std::string();
        }
        const auto now = Clock::now();
        if (!seen || *seen != text) {
            seen = text;
            seenSince = now;
        } else if (now - seenSince >= lease) {
            // Nobody wrote it for a whole lease: its holder is gone.
            const DavResponse removed = client_.Delete(kFolder);
            if (!removed.Answered()) return {Outcome::Failed, removed};
            seen.reset();
            continue;
        }
        if (now >= deadline) return {Outcome::Busy, {}};
        sleep_(pause);
        pause = std::min(pause * 2, 1000);
    }
}

std::optional<DavResponse> ServerLock::Refresh() {
    if (!held_) return std::nullopt;
    if (Clock::now() - written_ < std::chrono::milliseconds(static_cast<long>(leaseSeconds_ * 1000 / 3)))
        return std::nullopt;
    return WriteOwner();
}

void ServerLock::Release() {
    if (!held_) return;
    held_ = false;
    client_.Delete(kFolder);
}

}  // namespace Larkspur::Sync
