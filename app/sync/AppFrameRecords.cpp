/*
 * Gives the sync access to the records and week archives of the running app. Each call fetches the
 * current persistence manager anew, since it can be missing between scenes. Snapshot supplies the
 * records a sync starts from, and Replace writes a result back only if the stored record still
 * matches what the sync expected. The week calls throw when no data handler is open.
 */
#include "app/sync/AppFrameRecords.h"

#include <stdexcept>

#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/WeekArchive.h"
#include "app/sync/RecordMerge.h"

namespace Larkspur::Sync {

using DataPersistence::AppData;
using DataPersistence::DataPersistenceManager;

std::optional<std::map<std::string, AppData>> AppFrameRecords::Snapshot() {
    // No value means "not now", which differs from an empty map: that one says there are no
    // profiles.
    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    // Between scenes, or in a scene that keeps no records: asked again in a later frame.
    if (!manager || !manager->dataHandler || manager->disableDataPersistence) return std::nullopt;
    std::map<std::string, AppData> records;
    for (const auto& [id, listed] : manager->GetAllProfilesAppData()) {
        AppData record = listed;
        // The listing's key decides the id, whatever the record itself holds. Replace does the
        // same with the record it loads, so both sides of its comparison are named alike.
        record.profileId = id;
        records.emplace(id, std::move(record));
    }
    return records;
}

// An empty expected means the sync saw no record, and an empty record means none is to remain.
// Changed hands back the current record for another merge; a failure carries a reason instead.
FrameRecords::Outcome AppFrameRecords::Replace(const std::string& profileId, const std::optional<AppData>& expected,
                                               const std::optional<AppData>& record) {
    Outcome outcome;
    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    if (!manager || !manager->dataHandler) {
        outcome.reason = "the app's records are not open";
        return outcome;
    }
    // The file as it is now: saved since the sync read it, it is merged again, not overwritten.
    std::optional<AppData> current = manager->dataHandler->Load(profileId, true);
    if (current) current->profileId = profileId;
    // Two missing records count as the same. SameRecord is reached only when both exist, so
    // neither dereference can hit an empty optional.
    const bool same = current.has_value() == expected.has_value() && (!current || SameRecord(*current, *expected));
    if (!same) {
        outcome.kind = Outcome::Kind::Changed;
        outcome.current = std::move(current);
        return outcome;
    }
    // Nothing stored and nothing wanted: already done, without a write.
    if (!record && !current) {
        outcome.kind = Outcome::Kind::Replaced;
        return outcome;
    }
    const Engine::Result<void> replaced = manager->ReplaceRecord(profileId, record);
    if (replaced) outcome.kind = Outcome::Kind::Replaced;
    else outcome.reason = replaced.reason();
    return outcome;
}

DataPersistence::WeekHistory AppFrameRecords::LoadWeeks(const std::string& profileId) {
    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    if (!manager || !manager->dataHandler) throw std::runtime_error("the app's records are not open");
    return DataPersistence::WeekArchive(manager->dataHandler->ProfileDirectory(profileId)).Load();
}

// False covers both a chart that no longer exists and an update that failed; the caller cannot
// tell them apart.
bool AppFrameRecords::UpdateWeeks(const std::string& profileId,
                                  const std::function<void(DataPersistence::WeekHistory&)>& change) {
    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    if (!manager || !manager->dataHandler) throw std::runtime_error("the app's records are not open");
    // The chart as it is now: one deleted since the sync read the records gets no folder back.
    if (!manager->dataHandler->Load(profileId, true)) return false;
    return DataPersistence::WeekArchive(manager->dataHandler->ProfileDirectory(profileId)).Update(change).ok();
}

}  // namespace Larkspur::Sync
