#include "app/sync/SyncEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/persistence/DataManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/WeekArchive.h"
#include "app/sync/RecordMerge.h"
#include "app/sync/SyncAccount.h"
#include "app/sync/SyncEngineFiles.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/DirectoryHandle.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"

namespace Larkspur::Sync {

namespace fs = std::filesystem;
using DataPersistence::AppData;
using DataPersistence::FileDataHandler;
using DataPersistence::PackedDate;
using DataPersistence::WeekArchive;
using DataPersistence::WeekHistory;
using Engine::AtomicFile;
using Engine::Log;
using Engine::RecordSerializer;
using namespace EngineFiles;

namespace {

std::string RefusalText(int status) {
    switch (status) {
        case 401: return "The server refused the user name or app password.";
        case 403: return "The server does not allow this folder to be used.";
        case 404: return "The server has no such folder. Check the server's address.";
        case 405: return "The server's address is not a WebDAV folder.";
        case 409: return "The folder's parent does not exist on the server. Check the server's address.";
        case 507: return "The server is full.";
        default: return fmt::format("The server refused the sync (HTTP {0}).", status);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------- server

void SyncEngine::Fail(const DavResponse& response, const std::string& what) const {
    if (!response.Answered() && !response.certificate.empty()) {
        Log::Warning("Sync: the server's certificate (SHA-256 " + response.certificate + ") was refused (" + what +
                     "): " + Engine::Printable(response.error));
        throw Stop{SyncReport::Outcome::Refused,
                   response.certificateChanged ? SyncReport::kCertificateChanged : SyncReport::kCertificateRefused,
                   response.certificate, response.certificateChanged};
    }
    if (!response.Answered()) {
        Log::Warning("Sync: the server did not answer (" + what + "): " + Engine::Printable(response.error));
        throw Stop{SyncReport::Outcome::Offline, "Offline: will sync when the server answers"};
    }
    Log::Warning(fmt::format("Sync: the server refused {0} with HTTP {1}", what, response.status));
    throw Stop{SyncReport::Outcome::Refused, RefusalText(response.status)};
}

void SyncEngine::EnsureFolder(const std::string& path) {
    if (folders_.count(path)) return;
    // Only the family's folder itself is made before the lock is held (the lock is made in it).
    if (!path.empty()) BeforeServerWrite();
    // With the slash: some servers refuse a folder named without one (409).
    const DavResponse r = client_.Mkcol(path.empty() ? path : path + "/");
    // 405: it exists already.
    if (!r.Ok() && r.status != 405) Fail(r, "making the folder " + path);
    folders_.insert(path);
}

std::map<std::string, std::string> SyncEngine::ListRemote() {
    std::map<std::string, std::string> remote;
    std::set<std::string> filled;  // folders with a member listed
    auto take = [&](const std::vector<DavEntry>& entries) {
        for (const DavEntry& e : entries) {
            // Some servers name a folder without its trailing slash.
            std::string path = e.path;
            if (e.isCollection && !path.empty() && path.back() != '/') path += '/';
            if (path == kDeletedFile && !e.isCollection) {
                deletedListed_ = true;
                deletedEtag_ = e.etag;
                continue;
            }
            const auto slash = path.find('/');
            if (slash == std::string::npos) continue;
            const std::string id = path.substr(0, slash);
            const std::string rest = path.substr(slash + 1);
            if (!FileDataHandler::IsValidProfileId(id) || path == ServerLock::kFolder) continue;
            if (!StorableId(id)) continue;
            if (rest.empty() && e.isCollection) folders_.insert(id);
            if (!rest.empty()) filled.insert(id);
            if (rest == kRecordFile && !e.isCollection) remote[id] = e.etag;
            if (rest == kWeeksFile && !e.isCollection) remoteWeeks_[id] = e.etag;
        }
    };
    auto listFolders = [&](const std::set<std::string>& ids) {
        for (const std::string& id : ids) {
            DavListing one = client_.Propfind(id + "/", Depth::One);
            if (one.response.status == 404) continue;
            if (!one.response.Ok()) Fail(one.response, "the listing of " + id);
            take(one.entries);
        }
    };

    // The whole tree at once where the server allows it (one request); where it does not, or
    // answers only the folder's own members (as some do), each chart's folder on its own.
    DavListing all = client_.Propfind("", Depth::Infinity);
    if (all.response.Ok()) {
        take(all.entries);
        std::set<std::string> empty;
        for (const std::string& id : folders_)
            if (!filled.count(id)) empty.insert(id);
        listFolders(empty);
    } else if (all.response.status == 404 || all.response.status == 403 || all.response.status == 400 ||
               all.response.status == 501) {
        // Refused (some servers refuse a whole tree even where the folder does not exist):
        // the folder's own members, then each chart's folder.
        DavListing top = client_.Propfind("", Depth::One);
        if (top.response.status == 404) {
            EnsureFolder("");
            folders_.insert("");
            return remote;
        }
        if (!top.response.Ok()) Fail(top.response, "the listing of the folder");
        take(top.entries);
        listFolders(std::set<std::string>(folders_));
    } else {
        Fail(all.response, "the listing of the folder");
    }
    folders_.insert("");
    return remote;
}

bool SyncEngine::IsDeleted(const std::string& id) const {
    for (const auto& d : state_.deleted)
        if (d.profileId == id) return true;
    return false;
}

namespace {
std::vector<std::pair<std::string, std::int64_t>> ParseDeletions(const std::string& text) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    const auto j = nlohmann::json::parse(text);
    for (const auto& d : j.at("deleted"))
        out.emplace_back(d.at("profileId").get<std::string>(), d.at("deletedAt").get<std::int64_t>());
    return out;
}
}  // namespace

void SyncEngine::TakeDeletions(const std::string& text) {
    try {
        for (const auto& [id, at] : ParseDeletions(text))
            if (FileDataHandler::IsValidProfileId(id) && StorableId(id) && !IsDeleted(id))
                state_.deleted.push_back({id, at});
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Sync: the server's list of deleted charts does not read: ") + ex.what());
    }
}

void SyncEngine::FetchDeletions() {
    if (!deletedListed_) return;
    // Listed without an ETag (some servers list none): read at every sync.
    if (!deletedEtag_.empty() && StrongPart(deletedEtag_) == StrongPart(state_.deletedEtag)) return;
    const DavResponse r = client_.Get(kDeletedFile);
    if (r.status == 404) return;
    if (!r.Ok()) Fail(r, "the list of deleted charts");
    TakeDeletions(r.body);
    state_.deletedEtag = r.etag.empty() ? deletedEtag_ : r.etag;
    SaveState();
}

void SyncEngine::RecordDeletion(const std::string& id) {
    // Noted here only once the server's list holds it: a deletion that did not reach the
    // server is made again by the next sync, which finds the chart gone here and its copy
    // agreed on still kept.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (attempt > 0) sleep_(200 << (attempt - 1));
        nlohmann::json list = nlohmann::json::array();
        for (const auto& d : state_.deleted) list.push_back({{"profileId", d.profileId}, {"deletedAt", d.deletedAt}});
        if (!IsDeleted(id)) list.push_back({{"profileId", id}, {"deletedAt", PackedDate::Now()}});
        const nlohmann::json doc = {{"deleted", list}};
        BeforeServerWrite();
        const DavResponse r = client_.Put(kDeletedFile, doc.dump(1), Condition(state_.deletedEtag, deletedListed_));
        if (r.Ok()) {
            if (!IsDeleted(id)) state_.deleted.push_back({id, list.back().at("deletedAt").get<std::int64_t>()});
            state_.deletedEtag = r.etag;
            deletedListed_ = true;
            deletedEtag_ = r.etag;
            SaveState();
            return;
        }
        if (r.status != 412) Fail(r, "the list of deleted charts");
        // Someone else changed the list: take theirs in, then try again.
        const DavResponse g = client_.Get(kDeletedFile);
        if (g.status == 404) {
            state_.deletedEtag.clear();
            deletedListed_ = false;
            continue;
        }
        if (!g.Ok()) Fail(g, "the list of deleted charts");
        TakeDeletions(g.body);
        state_.deletedEtag = g.etag;
        deletedListed_ = true;
    }
    throw Stop{SyncReport::Outcome::Refused, "The server kept changing the list of deleted charts; try again later."};
}

std::optional<AppData> SyncEngine::FetchRecord(const std::string& id, std::string& etag, bool& unsound) {
    unsound = false;
    const DavResponse r = client_.Get(RecordPath(id));
    if (r.status == 404) return std::nullopt;
    if (!r.Ok()) Fail(r, "the download of " + id);
    etag = r.etag;
    std::string why;
    std::optional<AppData> record;
    if (ReadsAsRecord(r.body, &why)) record = ParseRecord(r.body);
    if (!record) {
        Log::Warning("Sync: the server's copy of " + Engine::Printable(id) + " is not a record of the app (" + why +
                     "); it is not merged");
        unsound = true;
        return std::nullopt;
    }
    record->profileId = id;
    return record;
}

bool SyncEngine::Upload(const std::string& id, const AppData& record, const std::optional<std::string>& ifMatch) {
    BeforeServerWrite();
    EnsureFolder(id);
    const DavResponse r = client_.Put(RecordPath(id), RecordSerializer::ToJson(record),
                                      ifMatch ? Condition(*ifMatch, true) : std::nullopt);
    if (r.status == 412) return false;
    if (!r.Ok()) Fail(r, "the upload of " + id);
    state_.etags[id] = r.etag;
    remote_[id] = r.etag;
    report_.uploaded.push_back(id);
    return true;
}

void SyncEngine::RunPass() {
    remote_.clear();
    remoteWeeks_.clear();
    folders_.clear();
    deletedListed_ = false;
    deletedEtag_.clear();
    LoadState();
    remote_ = ListRemote();
    FetchDeletions();

    const auto ids = local_.ListIds();
    localIds_ = std::set<std::string>(ids.begin(), ids.end());
    std::set<std::string> all = localIds_;
    for (const auto& [id, etag] : remote_) all.insert(id);
    for (const auto& id : BaseIds()) all.insert(id);

    // Moves a killed sync left half done go first, before their copies are looked at.
    std::deque<std::string> queue;
    for (const auto& id : all) (ReadMove(id) ? queue.push_front(id) : queue.push_back(id));
    std::set<std::string> done;
    while (!queue.empty()) {
        const std::string id = queue.front();
        queue.pop_front();
        if (!done.insert(id).second) continue;
        const std::size_t moves = report_.moved.size();
        if (SyncOne(id) && id != manageProfileId) SyncWeeks(id);
        for (std::size_t i = moves; i < report_.moved.size(); ++i) queue.push_back(report_.moved[i].second);
    }
}

bool SyncEngine::LikelyToWrite() {
    std::error_code ec;
    const auto stateTime = fs::last_write_time(syncDir_ / "state.json", ec);
    if (ec) return true;
    for (const char* dir : {"pending", "moves", "incoming"})
        if (!fs::is_empty(syncDir_ / dir, ec) && !ec) return true;
    const auto ids = local_.ListIds();
    if (std::set<std::string>(ids.begin(), ids.end()) != BaseIds()) return true;
    for (const std::string& id : ids) {
        const fs::path dir = local_.ProfileDirectory(id);
        for (const char* file : {kRecordFile, kWeeksFile}) {
            std::error_code fec;
            const auto t = fs::last_write_time(dir / file, fec);
            if (!fec && t >= stateTime) return true;
        }
    }
    return false;
}

std::string SyncEngine::DeviceId() {
    const fs::path file = syncDir_ / "device";
    std::string id;
    try {
        if (ReadInRun(file, 256, id) && !id.empty()) return id;
    } catch (const std::exception&) {
    }
    std::random_device rd;
    id = fmt::format("{0:08x}{1:08x}{2:08x}", rd(), rd(), rd());
    Keep(file, id);
    return id;
}

void SyncEngine::TakeLock() {
    if (lock_ && lock_->Held()) return;
    lock_ = std::make_unique<ServerLock>(client_, sleep_, DeviceId(), lockLeaseSeconds);
    lock_->settleMs = lockSettleMs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ServerLock::Result r = lock_->Take();
        if (r.outcome == ServerLock::Outcome::Taken) return;
        if (r.outcome == ServerLock::Outcome::Busy)
            throw Stop{SyncReport::Outcome::Offline, "Another device is syncing; will sync when it is done."};
        // The family's folder is not there yet: made, and the lock asked for again.
        if (r.response.status == 409 && attempt == 0) {
            folders_.erase("");
            EnsureFolder("");
            continue;
        }
        Fail(r.response, "the lock of the folder");
    }
}

void SyncEngine::BeforeServerWrite() {
    if (!lock_ || !lock_->Held()) throw NeedLock{};
    if (auto failed = lock_->Refresh()) {
        // Taken apart by another device (this one was still for a whole lease): it syncs now.
        if (failed->status == 403 || failed->status == 404 || failed->status == 409)
            throw Stop{SyncReport::Outcome::Offline, "Another device is syncing; will sync when it is done."};
        Fail(*failed, "the lock of the folder");
    }
    CheckShared();
}

// ---------------------------------------------------------------------------------------- run

SyncReport SyncEngine::Run() {
    report_ = SyncReport{};
    lock_.reset();
    generation_ = SharingGeneration().load();
    // Nothing is written through a symbolic link: the sync's folder or one of its own that is one
    // could lead anywhere. Refused before anything is written, the last result included.
    for (const fs::path& dir : {syncDir_, syncDir_ / "base", syncDir_ / "pending", syncDir_ / "moves",
                                syncDir_ / "incoming", syncDir_ / "weeks"}) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(dir, ec))) continue;
        report_.outcome = SyncReport::Outcome::Refused;
        report_.message = "The sync's folder " + Engine::Printable(dir.string()) +
                          " is a symbolic link, which Larkspur does not follow.";
        Log::Error(report_.message);
        return report_;
    }
    try {
        {
            // A home whose sharing was forgotten (reset) is not brought back by a sync that
            // still held its account.
            const std::lock_guard<std::mutex> lock(SyncDirWrites());
            CheckShared();
            if (!AtomicFile::FileExists(syncDir_ / "account.json"))
                throw Stop{SyncReport::Outcome::Refused, "This device does not share its charts."};
            fs::create_directories(syncDir_ / "base");
            fs::create_directories(syncDir_ / "pending");
        }
        // A first pass reads only; once something is to be written, the folder's lock is
        // taken and the sync starts again on what the server holds then. Where this device
        // changed something, the lock is taken first.
        if (LikelyToWrite()) TakeLock();
        for (;;) {
            try {
                RunPass();
                break;
            } catch (const NeedLock&) {
                SaveState();
                TakeLock();
            }
        }
        report_.outcome = SyncReport::Outcome::Synced;
        SaveState();
    } catch (const Stop& stop) {
        report_.outcome = stop.outcome;
        report_.message = stop.message;
        report_.certificate = stop.certificate;
        report_.certificateChanged = stop.certificateChanged;
    } catch (const std::exception& ex) {
        report_.outcome = SyncReport::Outcome::Refused;
        report_.message = std::string("The sync stopped: ") + ex.what();
        Log::Error(report_.message);
    }
    if (report_.outcome != SyncReport::Outcome::Synced) {
        try {
            SaveState();
        } catch (...) {  // a stop included: the state stays as it was
        }
    }
    if (lock_) lock_->Release();
    lock_.reset();
    report_.finishedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string unwritten;
    try {
        const std::lock_guard<std::mutex> lock(SyncDirWrites());
        if (SharingGeneration().load() == generation_)
            if (const Engine::Result<void> written = AtomicFile::Write(syncDir_ / "last.json", report_.ToJson());
                !written)
                unwritten = written.reason();
    } catch (const std::exception& ex) {
        unwritten = ex.what();  // the JSON library's refusal of a text it cannot write
    }
    if (!unwritten.empty()) Log::Warning("Sync: the last result could not be written: " + unwritten);
    return report_;
}

}  // namespace Larkspur::Sync
