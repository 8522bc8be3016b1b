#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/WeekArchive.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Paths.h"

namespace Larkspur::Sync {

// This device's records as a sync sees them. The desktop app and the data tool hand the sync
// their own: the tool writes through the file store directly, the app writes on its frame loop
// through its own save path, so that what is on screen follows at once.
class LocalRecords {
public:
    virtual ~LocalRecords() = default;
    // The ids of every record on this device (charts and the manage record).
    virtual std::vector<std::string> ListIds() = 0;
    virtual std::optional<DataPersistence::AppData> Read(const std::string& profileId) = 0;
    // Replaces the record (nothing: deletes it) if it still is `expected` (nothing: there is
    // none). False when it changed meanwhile, and then nothing was written.
    virtual bool Replace(const std::string& profileId, const std::optional<DataPersistence::AppData>& expected,
                         const std::optional<DataPersistence::AppData>& record) = 0;
    // Where the record is a file that has stood unchanged for a moment: that file's identity
    // (device, inode, size, times). The sync keeps it once it found the record as agreed, and
    // while the file is that very one it knows the record is still as agreed without reading
    // it. Nothing (the default) where the records are not read from their files as they stand.
    virtual std::optional<Engine::AtomicFile::Identity> SettledFile(const std::string& profileId) {
        (void)profileId;
        return std::nullopt;
    }
    // The record's directory, where its past weeks are kept beside its save file: by default
    // the app's own (in its persistent data directory). The sync reads the past weeks' file
    // there to see whether it changed; it loads and changes them through LoadWeeks and
    // UpdateWeeks.
    virtual std::filesystem::path ProfileDirectory(const std::string& profileId) {
        return Engine::Paths::PersistentDataPath() / profileId;
    }
    // The record's past weeks through their archive's reader (which rolls a damaged file back
    // from its backup, or starts it anew).
    virtual DataPersistence::WeekHistory LoadWeeks(const std::string& profileId) {
        return DataPersistence::WeekArchive(ProfileDirectory(profileId)).Load();
    }
    // Changes the past weeks of a record that stands here at this moment, through the archive's
    // writer; a chart deleted meanwhile gets no folder back. False when nothing was written.
    virtual bool UpdateWeeks(const std::string& profileId,
                             const std::function<void(DataPersistence::WeekHistory&)>& change) {
        if (!Read(profileId)) return false;
        return DataPersistence::WeekArchive(ProfileDirectory(profileId)).Update(change).ok();
    }
};

}  // namespace Larkspur::Sync
