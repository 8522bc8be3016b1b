#pragma once
#include <string>

#include "app/persistence/AbstractDictionaryHandler.h"
#include "app/persistence/AppData.h"
#include "engine/core/Ref.h"

namespace Larkspur::DataPersistence {

// Profile id to the record of every profile on disk, in the order the file system listed the
// profile directories. The records are snapshots read for this purpose: nobody writes them back,
// and they go stale when a profile is saved until the next fill. One per scene; it fills at its
// set-up, so the persistence manager must be set up before it.
class AppDataDictionaryHandler : public AbstractDictionaryHandler<std::string, AppData> {
public:
    static Engine::Ref<AppDataDictionaryHandler> Instance;

    void OnCreate() override;

    // Refills from disk.
    void UpdateDictionary();
    void AddToDictionary(const std::string& profileId, AppData appData) { SetValue(profileId, std::move(appData)); }
    void FillDictionary() override;
};

}  // namespace Larkspur::DataPersistence
