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

// ---------------------------------------------------------------------------------------- past weeks

std::optional<WeekHistory> SyncEngine::ReadWeeksBase(const std::string& id) const {
    std::string text;
    try {
        if (!ReadInRun(syncDir_ / "weeks" / (id + ".json"), WeekArchive::kMaxFileSize, text)) return std::nullopt;
        Engine::Result<WeekHistory> base = WeekArchive::Parse(text);
        if (!base) return std::nullopt;
        return std::move(base).value();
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
            if (!ReadInRun(archive.FilePath(), WeekArchive::kMaxFileSize, bytes)) return std::nullopt;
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
                std::vector<std::string> problems;
                if (Engine::Result<WeekHistory> read = WeekArchive::Parse(r.body, &problems)) {
                    theirs = std::move(read).value();
                    for (const auto& p : problems) Log::Warning("Sync: the server's past weeks of " + id + ": " + p);
                } else {
                    // Not spread: replaced by the weeks this device holds.
                    Log::Warning("Sync: the server's past weeks of " + id +
                                 " do not read and are replaced: " + read.reason());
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

}  // namespace Larkspur::Sync
