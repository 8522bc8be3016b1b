#pragma once
#include <string>

#include "app/persistence/AbstractDictionaryHandler.h"
#include "app/persistence/AppData.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::DataPersistence {

// Profile id to the record of every profile on disk, in the order the file system listed the
// profile directories. The records are snapshots read for this purpose: nobody writes them back,
// and they go stale when a profile is saved until the next fill. A record that comes from the
// family's other devices (a sync) is taken in at once, in its place (a new one at the end), or
// taken out when it was deleted there. One per scene; it fills at its set-up, so the persistence
// manager must be set up before it.
class AppDataDictionaryHandler : public AbstractDictionaryHandler<std::string, AppData> {
public:
    static Engine::Ref<AppDataDictionaryHandler> Instance;

    // Raised after a record from another device was taken in or out, with its id: the lists
    // built from the dictionary follow it.
    Engine::Event<const std::string&> profileChanged;

    void OnCreate() override;

    // Refills from disk.
    void UpdateDictionary();
    void AddToDictionary(const std::string& profileId, AppData appData) { SetValue(profileId, std::move(appData)); }
    void FillDictionary() override;

private:
    // Takes in the record as the persistence manager's listing now holds it, or takes it out.
    void TakeArrived(const std::string& profileId);

    Engine::Subscription arrived_;
};

}  // namespace Larkspur::DataPersistence
