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

namespace EngineFiles {

// The sharing's generation in this process: a reset that forgets it counts one up, and a sync
// begun before stops at its next write. Writes into the sync's own directory and the count
// take turns, so none lands once the directory is gone.
std::atomic<std::uint64_t>& SharingGeneration() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}
std::mutex& SyncDirWrites() {
    static std::mutex writes;
    return writes;
}

bool ReadInRun(const fs::path& file, std::size_t maxSize, std::string& out) {
    Engine::Result<std::optional<std::string>> read = AtomicFile::ReadIfThere(file, maxSize);
    if (!read) throw std::runtime_error(read.reason());
    if (!*read) return false;
    out = *std::move(read).value();
    return true;
}

void WriteInRun(const fs::path& file, const std::string& bytes) {
    if (const Engine::Result<void> written = AtomicFile::Write(file, bytes); !written)
        throw std::runtime_error(written.reason());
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
    Engine::Result<std::optional<AppData>> record = RecordSerializer::Parse<AppData>(text);
    if (!record) return std::nullopt;
    return std::move(record).value();
}

}  // namespace EngineFiles

namespace {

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
    if (!certificate.empty()) {
        j["certificate"] = certificate;
        j["certificateChanged"] = certificateChanged;
    }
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
        r.certificate = j.value("certificate", std::string());
        r.certificateChanged = j.value("certificateChanged", false);
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------- state

SyncEngine::SyncEngine(fs::path syncDir, DavClient& client, LocalRecords& local, std::function<void(int)> sleep)
    : syncDir_(std::move(syncDir)), client_(client), local_(local), sleep_(std::move(sleep)) {}

std::optional<SyncReport> SyncEngine::LastReport(const fs::path& syncDir) {
    // A report that cannot be read is no report, like one that does not parse.
    const Engine::Result<std::optional<std::string>> text = AtomicFile::ReadIfThere(syncDir / "last.json", 1024 * 1024);
    if (!text || !*text) return std::nullopt;
    return SyncReport::FromJson(**text);
}

void SyncEngine::LoadState() {
    state_ = State{};
    std::string text;
    try {
        if (!ReadInRun(syncDir_ / "state.json", kMaxFile, text)) return;
        const auto j = nlohmann::json::parse(text);
        state_.etags = j.value("etags", std::map<std::string, std::string>{});
        state_.deletedEtag = j.value("deletedEtag", std::string());
        for (const auto& d : j.value("deleted", nlohmann::json::array()))
            state_.deleted.push_back({d.at("profileId").get<std::string>(), d.at("deletedAt").get<std::int64_t>()});
        if (const auto weeks = j.find("weeks"); weeks != j.end() && weeks->is_object())
            for (const auto& [id, w] : weeks->items())
                state_.weeks[id] = {w.at("etag").get<std::string>(), w.at("hash").get<std::string>()};
        if (const auto settled = j.find("settled"); settled != j.end() && settled->is_object())
            for (const auto& [id, f] : settled->items()) {
                Engine::AtomicFile::Identity identity;
                identity.device = f.at(0).get<std::uint64_t>();
                identity.inode = f.at(1).get<std::uint64_t>();
                identity.size = f.at(2).get<std::uint64_t>();
                identity.modifiedNs = f.at(3).get<std::int64_t>();
                identity.changedNs = f.at(4).get<std::int64_t>();
                state_.settled[id] = identity;
            }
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
    nlohmann::json settled = nlohmann::json::object();
    for (const auto& [id, f] : state_.settled)
        settled[id] = nlohmann::json::array({f.device, f.inode, f.size, f.modifiedNs, f.changedNs});
    j["settled"] = settled;
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    CheckShared();
    FlushCopies(syncDir_);
    WriteInRun(syncDir_ / "state.json", j.dump(1));
}

void SyncEngine::CheckShared() const {
    if (SharingGeneration().load() != generation_)
        throw Stop{SyncReport::Outcome::Refused, "This device no longer shares its charts."};
}

void SyncEngine::Keep(const fs::path& file, const std::string& bytes) {
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    CheckShared();
    WriteCopy(file, bytes);
}

bool SyncEngine::Forget(const fs::path& syncDir) {
    const std::lock_guard<std::mutex> lock(SyncDirWrites());
    ++SharingGeneration();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(syncDir, ec))) return true;
    auto failed = [](const std::string& why) {
        Log::Error("Could not forget this device's sharing: " + why);
        return false;
    };
    // From the home's descriptor: a link in the way is removed itself, never followed.
    const Engine::Result<Engine::DirectoryHandle> home = Engine::DirectoryHandle::Open(syncDir.parent_path());
    if (!home) return failed(home.reason());
    const std::string name = syncDir.filename().string();
    const Engine::Result<bool> isDirectory = home->IsDirectory(name);
    if (!isDirectory) return failed(isDirectory.reason());
    if (*isDirectory) {
        // The account first: whatever else stays behind, no sync starts from it.
        const Engine::Result<Engine::DirectoryHandle> dir = home->OpenChild(name);
        if (!dir) return failed(dir.reason());
        for (const char* file : {"account.json", "password"})
            if (dir->HasFile(file))
                if (const Engine::Result<void> removed = dir->Remove(file); !removed) return failed(removed.reason());
    }
    if (const Engine::Result<void> removed = home->Remove(name); !removed) return failed(removed.reason());
    Log::Info("This device no longer shares its charts: " + Engine::Printable(syncDir.string()) + " removed");
    return true;
}

std::optional<AppData> SyncEngine::ReadBase(const std::string& id) const {
    std::string text;
    if (!ReadInRun(syncDir_ / "base" / (id + ".json"), kMaxFile, text)) return std::nullopt;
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
    if (!ReadInRun(syncDir_ / "pending" / (id + ".json"), kMaxFile, text)) return std::nullopt;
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

}  // namespace Larkspur::Sync
