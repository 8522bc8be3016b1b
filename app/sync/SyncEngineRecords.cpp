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
        if (!ReadInRun(syncDir_ / "moves" / (id + ".json"), kMaxFile, text)) return std::nullopt;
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

bool SyncEngine::KnownUnchanged(const std::string& id) {
    const auto settled = state_.settled.find(id);
    if (settled == state_.settled.end()) return false;
    const auto listed = remote_.find(id);
    const auto known = state_.etags.find(id);
    if (listed == remote_.end() || known == state_.etags.end() || listed->second.empty() ||
        StrongPart(listed->second) != StrongPart(known->second) || IsDeleted(id) || ReadMove(id))
        return false;
    const auto now = local_.SettledFile(id);
    return now && *now == settled->second;
}

bool SyncEngine::SyncOne(const std::string& id) {
    if (KnownUnchanged(id)) return true;
    state_.settled.erase(id);
    bool pause = false;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (pause) sleep_(200 << (attempt - 1));
        pause = true;
        // Before the record is read: a file changed after this is another file.
        const std::optional<Engine::AtomicFile::Identity> file = local_.SettledFile(id);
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
            if (SameRecord(*L, *B)) {  // nothing changed on either side
                if (file) state_.settled[id] = *file;
                return true;
            }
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
                       ReadInRun(syncDir_ / "incoming" / id, kMaxFile, name) && name == L->profileName) {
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

}  // namespace Larkspur::Sync
