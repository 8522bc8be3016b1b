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

namespace {

constexpr std::size_t kMaxFile = FileDataHandler::kMaxFileSize;
constexpr const char* kDeletedFile = "deleted.json";
constexpr const char* kRecordFile = "data.json";
constexpr const char* kWeeksFile = "weeks.json";

std::string RecordPath(const std::string& id) { return id + "/" + kRecordFile; }
std::string WeeksPath(const std::string& id) { return id + "/" + kWeeksFile; }

// The sharing's generation in this process: a reset that forgets it counts one up, and a sync
// begun before stops at its next write. Writes into the sync's own directory and the count
// take turns, so none lands once the directory is gone.
std::atomic<std::uint64_t> sharingGeneration{0};
std::mutex& SyncDirWrites() {
    static std::mutex writes;
    return writes;
}

// FNV-1a: whether a past-weeks file changed since the two sides last agreed.
std::string HashOf(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return fmt::format("{0:016x}", h);
}

// The sync's own copies are written whole (a temp file renamed over the old one), and flushed
// to disk together before each write of the state (FlushCopies): a copy agreed on that a power
// cut took away made the next sync take the chart here for one made apart on two devices, and
// keep it twice. (Flushing each one made a first sync of 1000 charts five times slower.)
// The temp file is made anew (O_EXCL, O_NOFOLLOW): a link left in its place is not written through.
void WriteCopy(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    const fs::path temp = file.string() + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + temp.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + temp.string());
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw std::runtime_error("cannot write " + temp.string());
    fs::rename(temp, file);
}

// Every copy written so far reaches the disk: the file system of the sync's folder flushed at
// once.
void FlushCopies(const fs::path& dir) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::syncfs(fd) != 0) Log::Warning("Sync: the sync's copies could not be flushed to disk");
    ::close(fd);
#else
    ::sync();
    (void)dir;
#endif
}

std::optional<AppData> ParseRecord(const std::string& text) {
    try {
        return RecordSerializer::FromJson<AppData>(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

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

// An id this device can keep as a file name in its own folders (the sync's copies add a
// ".json" to it): longer ones are passed over with a warning.
constexpr std::size_t kMaxIdBytes = 200;

// A reset of the home's data ends this device's sharing before any chart goes: the account,
// the copies agreed on and the sync's state go, so no sync takes the emptied home for charts
// deleted; connected again, the device downloads the family's charts as a new one does.
[[maybe_unused]] const bool forgetsOnReset = [] {
    (void)DataPersistence::DataManager::BeforeDeletingAllData().Subscribe([](bool& refused) {
        if (!SyncEngine::Forget(SyncAccount::SyncDir(Engine::Paths::Home()))) refused = true;
    });
    return true;
}();

}  // namespace

bool SyncEngine::StorableId(const std::string& id) {
    if (id.size() <= kMaxIdBytes) return true;
    Log::Warning("Sync: the server holds a chart whose name is too long to keep on this device; it is passed over");
    return false;
}

// The condition of an upload to a file as it was read or listed: If-Match with its ETag where
// the ETag is strong (a weak one is always refused), any copy where it is weak or unknown, or
// none there yet. The lock, not the condition, keeps two new devices from writing at once; the
// condition still stops an upload over another device's that does not take the lock.
std::optional<std::string> SyncEngine::Condition(const std::string& etag, bool exists) {
    if (!exists) return std::nullopt;
    if (etag.empty() || etag.rfind("W/", 0) == 0) return std::string("*");
    return etag;
}

// ---------------------------------------------------------------------------------------- report

std::vector<std::string> SyncReport::Lines() const {
    std::vector<std::string> lines;
    for (const auto& id : uploaded) lines.push_back("uploaded " + id);
    for (const auto& id : downloaded) lines.push_back("downloaded " + id);
    for (const auto& id : deletedHere) lines.push_back("deleted here " + id + " (deleted on another device)");
    for (const auto& id : deletedThere) lines.push_back("deleted on the server " + id);
    for (const auto& [from, to] : moved)
        lines.push_back("moved " + from + " to " + to + " (another device made a chart with the same id)");
    for (const auto& id : weeksUploaded) lines.push_back("uploaded the past weeks of " + id);
    for (const auto& id : weeksDownloaded) lines.push_back("downloaded the past weeks of " + id);
    return lines;
}

std::string SyncReport::ToJson() const {
    nlohmann::json j;
    j["outcome"] = outcome == Outcome::Synced ? "synced" : outcome == Outcome::Offline ? "offline" : "refused";
    j["message"] = message;
    j["finishedAt"] = finishedAt;
    j["uploaded"] = uploaded;
    j["downloaded"] = downloaded;
    j["deletedHere"] = deletedHere;
    j["deletedThere"] = deletedThere;
    nlohmann::json moves = nlohmann::json::array();
    for (const auto& [from, to] : moved) moves.push_back({from, to});
    j["moved"] = moves;
    j["weeksUploaded"] = weeksUploaded;
    j["weeksDownloaded"] = weeksDownloaded;
    return j.dump(4);
}

std::optional<SyncReport> SyncReport::FromJson(const std::string& text) {
    try {
        const auto j = nlohmann::json::parse(text);
        SyncReport r;
        const std::string outcome = j.at("outcome").get<std::string>();
        r.outcome = outcome == "synced" ? Outcome::Synced : outcome == "offline" ? Outcome::Offline : Outcome::Refused;
        r.message = j.value("message", std::string());
        r.finishedAt = j.value("finishedAt", std::int64_t{0});
        r.uploaded = j.value("uploaded", std::vector<std::string>{});
        r.downloaded = j.value("downloaded", std::vector<std::string>{});
        r.deletedHere = j.value("deletedHere", std::vector<std::string>{});
        r.deletedThere = j.value("deletedThere", std::vector<std::string>{});
        for (const auto& m : j.value("moved", nlohmann::json::array()))
            r.moved.emplace_back(m.at(0).get<std::string>(), m.at(1).get<std::string>());
        r.weeksUploaded = j.value("weeksUploaded", std::vector<std::string>{});
        r.weeksDownloaded = j.value("weeksDownloaded", std::vector<std::string>{});
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------- state

SyncEngine::SyncEngine(fs::path syncDir, DavClient& client, LocalRecords& local, std::function<void(int)> sleep)
    : syncDir_(std::move(syncDir)), client_(client), local_(local), sleep_(std::move(sleep)) {}

std::optional<SyncReport> SyncEngine::LastReport(const fs::path& syncDir) {
    std::string text;
    try {
        if (!AtomicFile::TryRead(syncDir / "last.json", 1024 * 1024, text)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return SyncReport::FromJson(text);
}

void SyncEngine::LoadState() {
    state_ = State{};
    std::string text;
    try {
        if (!AtomicFile::TryRead(syncDir_ / "state.json", kMaxFile, text)) return;
        const auto j = nlohmann::json::parse(text);
        state_.etags = j.value("etags", std::map<std::string, std::string>{});
        state_.deletedEtag = j.value("deletedEtag", std::string());
        for (const auto& d : j.value("deleted", nlohmann::json::array()))
            state_.deleted.push_back({d.at("profileId").get<std::string>(), d.at("deletedAt").get<std::int64_t>()});
        if (const auto weeks = j.find("weeks"); weeks != j.end() && weeks->is_object())
            for (const auto& [id, w] : weeks->items())
                state_.weeks[id] = {w.at("etag").get<std::string>(), w.at("hash").get<std::string>()};
    } catch (const std::exception& ex) {
        // The bases still tell what was agreed; the ETags only save downloads.
        Log::Warning(std::string("The sync state does not read and is started again: ") + ex.what());
        state_ = State{};
    }
}

void SyncEngine::NoteState() {
    // The ETags may lag behind the bases (a lagging one costs a download that finds the copy
    // agreed on) but never run ahead of them, so the state is written after the bases and at
    // most once a second, not once per record.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastStateWrite_ < std::chrono::seconds(1)) return;
    SaveState();
}

void SyncEngine::SaveState() {
    lastStateWrite_ = std::chrono::steady_clock::now();
    nlohmann::json j;
    j["etags"] = state_.etags;
    j["deletedEtag"] = state_.deletedEtag;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& d : state_.deleted) list.push_back({{"profileId", d.profileId}, {"deletedAt", d.deletedAt}});
    j["deleted"] = list;
    nlohmann::json weeks = nlohmann::json::object();
    for (const auto& [id, w] : state_.weeks) weeks[id] = {{"etag", w.etag}, {"hash", w.hash}};
    j["weeks"] = weeks;
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    CheckShared();
    FlushCopies(syncDir_);
    AtomicFile::Write(syncDir_ / "state.json", j.dump(1));
}

void SyncEngine::CheckShared() const {
    if (sharingGeneration.load() != generation_)
        throw Stop{SyncReport::Outcome::Refused, "This device no longer shares its charts."};
}

void SyncEngine::Keep(const fs::path& file, const std::string& bytes) {
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    CheckShared();
    WriteCopy(file, bytes);
}

bool SyncEngine::Forget(const fs::path& syncDir) {
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    ++sharingGeneration;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(syncDir, ec))) return true;
    try {
        // From the home's descriptor: a link in the way is removed itself, never followed.
        const Engine::DirectoryHandle home = Engine::DirectoryHandle::Open(syncDir.parent_path());
        const std::string name = syncDir.filename().string();
        if (home.IsDirectory(name)) {
            // The account first: whatever else stays behind, no sync starts from it.
            const Engine::DirectoryHandle dir = home.OpenChild(name);
            for (const char* file : {"account.json", "password"})
                if (dir.HasFile(file)) dir.Remove(file);
        }
        home.Remove(name);
    } catch (const std::exception& ex) {
        Log::Error(std::string("Could not forget this device's sharing: ") + ex.what());
        return false;
    }
    Log::Info("This device no longer shares its charts: " + Engine::Printable(syncDir.string()) + " removed");
    return true;
}

std::optional<AppData> SyncEngine::ReadBase(const std::string& id) const {
    std::string text;
    if (!AtomicFile::TryRead(syncDir_ / "base" / (id + ".json"), kMaxFile, text)) return std::nullopt;
    return ParseRecord(text);
}

void SyncEngine::WriteBase(const std::string& id, const AppData& record) {
    Keep(syncDir_ / "base" / (id + ".json"), RecordSerializer::ToJson(record));
}

void SyncEngine::RemoveBase(const std::string& id) {
    std::error_code ec;
    fs::remove(syncDir_ / "base" / (id + ".json"), ec);
    fs::remove(syncDir_ / "weeks" / (id + ".json"), ec);
}

std::optional<AppData> SyncEngine::ReadPending(const std::string& id) const {
    std::string text;
    if (!AtomicFile::TryRead(syncDir_ / "pending" / (id + ".json"), kMaxFile, text)) return std::nullopt;
    return ParseRecord(text);
}

void SyncEngine::WritePending(const std::string& id, const AppData& record) {
    Keep(syncDir_ / "pending" / (id + ".json"), RecordSerializer::ToJson(record));
}

void SyncEngine::RemovePending(const std::string& id) {
    std::error_code ec;
    fs::remove(syncDir_ / "pending" / (id + ".json"), ec);
}

std::set<std::string> SyncEngine::BaseIds() const {
    std::set<std::string> ids;
    std::error_code ec;
    for (fs::directory_iterator it(syncDir_ / "base", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.extension() != ".json") continue;
        const std::string id = p.stem().string();
        if (FileDataHandler::IsValidProfileId(id)) ids.insert(id);
    }
    return ids;
}

// ---------------------------------------------------------------------------------------- server

void SyncEngine::Fail(const DavResponse& response, const std::string& what) const {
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

// ---------------------------------------------------------------------------------------- local

void SyncEngine::SetLocal(const std::string& id, const std::optional<AppData>& expectedIn,
                          const std::optional<AppData>& recordIn) {
    std::optional<AppData> expected = expectedIn;
    std::optional<AppData> record = recordIn;
    for (;;) {
        CheckShared();
        if (local_.Replace(id, expected, record)) return;
        // Changed here while the sync ran: keep that change on top of what the server had.
        std::optional<AppData> current = local_.Read(id);
        if (record && current) record = MergeRecords(expected, *current, *record);
        else if (!current) return;  // deleted here meanwhile: the next sync deletes it on the server
        expected = current;
    }
}

std::string SyncEngine::NextFreeId() const {
    const std::set<std::string> bases = BaseIds();
    for (long long n = 1;; ++n) {
        const std::string id = std::to_string(n);
        if (localIds_.count(id) || remote_.count(id) || bases.count(id) || IsDeleted(id)) continue;
        return id;
    }
}

std::optional<std::pair<std::string, AppData>> SyncEngine::ReadMove(const std::string& id) const {
    std::string text;
    try {
        if (!AtomicFile::TryRead(syncDir_ / "moves" / (id + ".json"), kMaxFile, text)) return std::nullopt;
        const auto j = nlohmann::json::parse(text);
        auto noted = ParseRecord(j.at("record").get<std::string>());
        const std::string to = j.at("to").get<std::string>();
        if (!noted || !FileDataHandler::IsValidProfileId(to)) return std::nullopt;
        return std::pair{to, *noted};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SyncEngine::MoveLocal(const std::string& id, const AppData& ours) {
    // The move is noted before the copy is made, and the chart leaves its id (deleted here,
    // then downloaded like any new chart) only once the copy stands, so a sync killed at any
    // step finishes the same move: while the id still holds this device's chart, the move is
    // not done, and its copy takes the chart as it is now.
    std::string to;
    std::optional<AppData> notedRecord;
    // A note about another chart (one made here later on the id the moved one left) is stale.
    if (auto noted = ReadMove(id); noted && noted->second.profileName == ours.profileName) {
        const auto there = local_.Read(noted->first);
        // The noted id is used again unless something else took it meanwhile.
        if (!there || there->profileName == ours.profileName) {
            to = noted->first;
            notedRecord = noted->second;
        }
    }
    if (to.empty()) {
        to = NextFreeId();
        Keep(syncDir_ / "moves" / (id + ".json"),
             nlohmann::json{{"to", to}, {"record", RecordSerializer::ToJson(ours)}}.dump());
    }
    AppData copy = ours;
    copy.profileId = to;
    const auto there = local_.Read(to);
    if (there && notedRecord) {
        // Both the copy made before and the chart still here may have changed since: merged.
        notedRecord->profileId = to;
        copy = MergeRecords(notedRecord, *there, copy);
    }
    if (!there || !SameRecord(*there, copy)) SetLocal(to, there, copy);
    CopyWeeks(id, to);  // before the chart leaves its id, which takes its folder with it
    localIds_.insert(to);
    report_.moved.emplace_back(id, to);
    Log::Info("Sync: chart " + Engine::Printable(id) + " made here moved to " + Engine::Printable(to) +
              ", another device made a chart with the same id");
}

void SyncEngine::EndIncoming(const std::string& id) {
    std::error_code ec;
    fs::remove(syncDir_ / "incoming" / id, ec);
}

void SyncEngine::EndMove(const std::string& id) {
    std::error_code ec;
    fs::remove(syncDir_ / "moves" / (id + ".json"), ec);
}

// ---------------------------------------------------------------------------------------- one record

void SyncEngine::DeleteRemote(const std::string& id) {
    // The chart's folder goes whole: its record and its past weeks.
    if (!remote_.count(id) && !remoteWeeks_.count(id) && !folders_.count(id)) return;
    BeforeServerWrite();
    const DavResponse r = client_.Delete(id + "/");
    if (!r.Ok() && r.status != 404) Fail(r, "the deletion of " + id);
    remote_.erase(id);
    remoteWeeks_.erase(id);
    folders_.erase(id);
}

bool SyncEngine::SyncOne(const std::string& id) {
    bool pause = false;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (pause) sleep_(200 << (attempt - 1));
        pause = true;
        std::optional<AppData> L = local_.Read(id);
        std::optional<AppData> B = ReadBase(id);
        const bool hasRemote = remote_.count(id) > 0;

        if (IsDeleted(id) && id != manageProfileId) {
            if (L && !B) {
                // Made here with an id another device's deleted chart had: it takes a free id.
                MoveLocal(id, *L);
                SetLocal(id, L, std::nullopt);
                EndMove(id);
            } else if (L) {
                SetLocal(id, L, std::nullopt);
                report_.deletedHere.push_back(id);
                Log::Info("Sync: chart " + Engine::Printable(id) + " was deleted on another device");
            }
            DeleteRemote(id);
            RemoveBase(id);
            RemovePending(id);
            state_.etags.erase(id);
            state_.weeks.erase(id);
            NoteState();
            return false;
        }

        if (!L) {
            if (!B) {
                if (!hasRemote) return false;
                std::string etag;
                bool unsound = false;
                std::optional<AppData> R = FetchRecord(id, etag, unsound);
                if (!R) {
                    // Gone, or nothing this device can keep: passed over.
                    if (!unsound) remote_.erase(id);
                    return false;
                }
                // Noted first: a kill between the local write and the base would otherwise
                // leave a chart here that looks made on this device.
                Keep(syncDir_ / "incoming" / id, R->profileName);
                SetLocal(id, std::nullopt, R);
                WriteBase(id, *R);
                state_.etags[id] = etag;
                NoteState();
                EndIncoming(id);
                EndMove(id);  // the other half of a move, if this id's own chart moved away
                report_.downloaded.push_back(id);
                return true;
            }
            // Deleted here since the last sync: the deletion goes to the server first, so no
            // other device brings the chart back from an old copy.
            RecordDeletion(id);
            DeleteRemote(id);
            RemoveBase(id);
            state_.etags.erase(id);
            state_.weeks.erase(id);
            NoteState();
            report_.deletedThere.push_back(id);
            return false;
        }

        if (!hasRemote) {
            // New here (or gone from the server without a trace): upload it, creating only.
            WritePending(id, *L);
            if (Upload(id, *L, std::nullopt)) {
                WriteBase(id, *L);
                RemovePending(id);
                NoteState();
                return true;
            }
            RemovePending(id);  // refused: someone else made it meanwhile; fetch and merge
            remote_[id] = "";
            continue;
        }

        const std::string listed = remote_[id];
        const auto known = state_.etags.find(id);
        if (B && known != state_.etags.end() && !listed.empty() && StrongPart(listed) == StrongPart(known->second)) {
            if (SameRecord(*L, *B)) return true;  // nothing changed on either side
            if (Upload(id, *L, listed)) {
                WriteBase(id, *L);
                NoteState();
                return true;
            }
            remote_[id] = "";
            continue;
        }

        std::string etag;
        bool unsound = false;
        std::optional<AppData> R = FetchRecord(id, etag, unsound);
        if (unsound) {
            // Torn or of another shape: replaced by this device's sound copy, merged with
            // nothing of it.
            if (!Upload(id, *L, etag)) {
                remote_[id] = "";
                continue;
            }
            WriteBase(id, *L);
            RemovePending(id);
            EndIncoming(id);
            EndMove(id);
            NoteState();
            return true;
        }
        if (!R) {
            remote_.erase(id);
            continue;
        }
        remote_[id] = etag;

        if (!B) {
            std::optional<AppData> pending = ReadPending(id);
            if (pending && pending->profileName == R->profileName) {
                // Uploaded by a sync that was cut short before it noted so (the server's copy
                // may have changed since on another device): what was sent is the base. When
                // the server's copy has another name, the upload was refused: another device
                // made a chart with this id first, and this one moves below.
                B = pending;
                WriteBase(id, *pending);
                state_.etags[id] = etag;
                RemovePending(id);
                NoteState();
            } else if (SameRecord(*L, *R)) {
                WriteBase(id, *R);  // made on both the same, or uploaded by a sync cut short
                state_.etags[id] = etag;
                RemovePending(id);
                NoteState();
                return true;
            } else if (std::string name;
                       AtomicFile::TryRead(syncDir_ / "incoming" / id, kMaxFile, name) && name == L->profileName) {
                // Downloaded by a sync cut short before it kept the base: it merges. (The note
                // names the chart: a chart made here since on the same free id is not it.)
                // The note goes once the base is kept.
            } else if (id != manageProfileId) {
                // Made on two devices before they synced: the server's copy keeps the id, this
                // one (synced later) takes the next free id; the server's copy then comes down
                // as a new chart.
                RemovePending(id);
                MoveLocal(id, *L);
                SetLocal(id, L, std::nullopt);
                pause = false;
                continue;
            }
        }

        const AppData M = MergeRecords(B, *L, *R);
        if (!SameRecord(M, *R)) {
            if (!Upload(id, M, etag)) {
                remote_[id] = "";
                continue;
            }
        } else {
            state_.etags[id] = etag;
        }
        if (!SameRecord(M, *L)) {
            SetLocal(id, L, M);
            report_.downloaded.push_back(id);
        }
        if (!B || !SameRecord(*B, M)) WriteBase(id, M);
        RemovePending(id);
        EndIncoming(id);
        EndMove(id);
        NoteState();
        return true;
    }
    throw Stop{SyncReport::Outcome::Refused, "The server kept refusing the upload of " + id + "; try again later."};
}

// ---------------------------------------------------------------------------------------- past weeks

std::optional<WeekHistory> SyncEngine::ReadWeeksBase(const std::string& id) const {
    std::string text;
    try {
        if (!AtomicFile::TryRead(syncDir_ / "weeks" / (id + ".json"), WeekArchive::kMaxFileSize, text))
            return std::nullopt;
        return WeekArchive::Parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SyncEngine::CopyWeeks(const std::string& from, const std::string& to) {
    const WeekArchive source(local_.ProfileDirectory(from));
    if (!AtomicFile::FileExists(source.FilePath()) && !AtomicFile::FileExists(source.BackupPath())) return;
    const WeekHistory weeks = local_.LoadWeeks(from);
    CheckShared();
    // A union: made again by a sync that finishes a move cut short, it adds nothing.
    if (!local_.UpdateWeeks(to, [&](WeekHistory& h) { h = MergeWeeks(h, weeks); }))
        throw std::runtime_error("the past weeks of " + from + " could not be copied to " + to);
}

void SyncEngine::SyncWeeks(const std::string& id) {
    const WeekArchive archive(local_.ProfileDirectory(id));
    auto localHash = [&]() -> std::optional<std::string> {
        std::string bytes;
        try {
            if (!AtomicFile::TryRead(archive.FilePath(), WeekArchive::kMaxFileSize, bytes)) return std::nullopt;
        } catch (const std::exception&) {
            return "unreadable";  // matches no hash: the archive's own reader decides below
        }
        return HashOf(bytes);
    };
    const std::optional<std::string> hashBefore = localHash();
    const auto listed = remoteWeeks_.find(id);
    const auto known = state_.weeks.find(id);
    if (!hashBefore && listed == remoteWeeks_.end() && !AtomicFile::FileExists(archive.BackupPath())) return;
    if (hashBefore && known != state_.weeks.end() && known->second.hash == *hashBefore &&
        listed != remoteWeeks_.end() && !known->second.etag.empty() &&
        StrongPart(listed->second) == StrongPart(known->second.etag))
        return;  // nothing changed on either side

    bool onServer = listed != remoteWeeks_.end();
    // Unchanged on the server since the two agreed: the copy agreed on stands for it, and only
    // a refused upload fetches it.
    std::optional<WeekHistory> agreed;
    if (onServer && known != state_.weeks.end() && !known->second.etag.empty() &&
        StrongPart(listed->second) == StrongPart(known->second.etag))
        agreed = ReadWeeksBase(id);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (attempt > 0) sleep_(200 << (attempt - 1));
        // This device's weeks through the archive's reader: a damaged file is rolled back from
        // its backup (or started anew) before anything of it is merged or sent.
        const WeekHistory mine = local_.LoadWeeks(id);
        WeekHistory theirs;
        std::string etag;
        bool readable = true;
        if (agreed) {
            theirs = *agreed;
            etag = listed->second;
            agreed.reset();
        } else if (onServer) {
            const DavResponse r = client_.Get(WeeksPath(id));
            if (r.status == 404) {
                onServer = false;
            } else {
                if (!r.Ok()) Fail(r, "the download of the past weeks of " + id);
                etag = r.etag;
                try {
                    std::vector<std::string> problems;
                    theirs = WeekArchive::Parse(r.body, &problems);
                    for (const auto& p : problems) Log::Warning("Sync: the server's past weeks of " + id + ": " + p);
                } catch (const std::exception& ex) {
                    // Not spread: replaced by the weeks this device holds.
                    Log::Warning("Sync: the server's past weeks of " + id +
                                 " do not read and are replaced: " + ex.what());
                    readable = false;
                }
            }
        }
        const WeekHistory merged = MergeWeeks(mine, theirs);
        const std::string text = WeekArchive::Serialize(merged);
        if (!onServer || !readable || text != WeekArchive::Serialize(theirs)) {
            BeforeServerWrite();
            EnsureFolder(id);
            const DavResponse r = client_.Put(WeeksPath(id), text, Condition(etag, onServer));
            if (r.status == 412) {
                onServer = true;  // made or changed meanwhile: fetched and merged again
                continue;
            }
            if (!r.Ok()) Fail(r, "the upload of the past weeks of " + id);
            etag = r.etag;
            report_.weeksUploaded.push_back(id);
        }
        // What this device's file is taken to hold as agreed: the bytes read before its weeks
        // were, or the merged text written. A week kept here meanwhile (after that read, or
        // merged into the write) leaves the file unlike it, so the next sync sends that week.
        std::string agreedHash = hashBefore.value_or("");
        if (text != WeekArchive::Serialize(mine)) {
            // Merged into the archive as it stands then: a week kept here meanwhile stays. Not
            // into a chart deleted here meanwhile.
            CheckShared();
            if (!local_.UpdateWeeks(id, [&](WeekHistory& h) { h = MergeWeeks(h, merged); })) return;
            report_.weeksDownloaded.push_back(id);
            agreedHash = HashOf(text);
        }
        Keep(syncDir_ / "weeks" / (id + ".json"), text);
        state_.weeks[id] = {etag, agreedHash};
        remoteWeeks_[id] = etag;
        NoteState();
        return;
    }
    throw Stop{SyncReport::Outcome::Refused,
               "The server kept refusing the upload of the past weeks of " + id + "; try again later."};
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

std::string SyncEngine::DeviceId() {
    const fs::path file = syncDir_ / "device";
    std::string id;
    try {
        if (AtomicFile::TryRead(file, 256, id) && !id.empty()) return id;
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
    generation_ = sharingGeneration.load();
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
        // taken and the sync starts again on what the server holds then.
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
    try {
        const std::lock_guard<std::mutex> lock(SyncDirWrites());
        if (sharingGeneration.load() == generation_) AtomicFile::Write(syncDir_ / "last.json", report_.ToJson());
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Sync: the last result could not be written: ") + ex.what());
    }
    return report_;
}

}  // namespace Larkspur::Sync
