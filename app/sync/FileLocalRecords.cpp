/*
 * Serves a sync's reads and conditional writes of records straight from one file handler, keeping
 * no record between calls.
 */
#include "app/sync/FileLocalRecords.h"

#include "app/sync/RecordMerge.h"

#include <chrono>

namespace Larkspur::Sync {

using DataPersistence::AppData;

std::vector<std::string> FileLocalRecords::ListIds() {
    std::vector<std::string> ids;
    // Every profile is loaded just for its key, so a call costs a full read.
    for (const auto& [id, data] : handler_.LoadAllProfiles()) ids.push_back(id);
    return ids;
}

std::optional<AppData> FileLocalRecords::Read(const std::string& profileId) {
    std::optional<AppData> record = handler_.Load(profileId, true);
    // The id asked for wins over whatever id the loaded record carries.
    if (record) record->profileId = profileId;
    return record;
}

std::optional<Engine::AtomicFile::Identity> FileLocalRecords::SettledFile(const std::string& profileId) {
    auto identity = Engine::AtomicFile::Identify(handler_.SaveFilePath(profileId));
    // A file changed within the file system's clock tick could look the same after another
    // change: only one that has stood for a moment is known by its identity.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Both times must lie at least kSettledNs back; one ahead of the clock fails too.
    if (!identity || identity->changedNs > now - DataPersistence::FileDataHandler::kSettledNs ||
        identity->modifiedNs > now - DataPersistence::FileDataHandler::kSettledNs)
        return std::nullopt;
    return identity;
}

bool FileLocalRecords::Replace(const std::string& profileId, const std::optional<AppData>& expected,
                               const std::optional<AppData>& record) {
    const std::optional<AppData> current = Read(profileId);
    if (current.has_value() != expected.has_value()) return false;
    // Presence matched above, so `expected` holds a value whenever `current` does.
    if (current && !SameRecord(*current, *expected)) return false;
    // With no record given and none there, nothing is touched and the answer is still true.
    if (record) handler_.Save(*record, profileId);
    else if (current) handler_.Delete(profileId);
    return true;
}

}  // namespace Larkspur::Sync
