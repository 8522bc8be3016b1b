/*
 * Mirrors the persistence manager's listing in a dictionary, filled whole at creation and then
 * corrected one profile at a time as recordArrived names an id. Copying a record copies its list
 * pointers, not the lists, so the task lists are shared with the listing and must not be changed
 * through this dictionary.
 */
#include "app/persistence/AppDataDictionaryHandler.h"

#include "app/persistence/DataPersistenceManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/store/Log.h"

namespace Larkspur::DataPersistence {

using Engine::Log;

Engine::Ref<AppDataDictionaryHandler> AppDataDictionaryHandler::Instance;

void AppDataDictionaryHandler::OnCreate() {
    if (!Engine::KeepFirstInstance(Instance, *this)) return;
    UpdateDictionary();
    // Without a manager at this moment nothing is subscribed, and later arrivals are not followed.
    if (DataPersistenceManager* manager = DataPersistenceManager::Instance.get())
        arrived_ = manager->recordArrived.SubscribeScoped([this](const std::string& id) { TakeArrived(id); });
}

void AppDataDictionaryHandler::TakeArrived(const std::string& profileId) {
    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    // A null record, whether the id has gone or there is no manager, leads to removal.
    const AppData* record = manager ? manager->SceneProfiles().Find(profileId) : nullptr;
    if (record) SetValue(profileId, *record);
    else _dictionary->Remove(profileId);
    // Raised after the change, so listeners already find the new state; a missing id tells them
    // the profile was taken out.
    profileChanged.Raise(profileId);
}

void AppDataDictionaryHandler::UpdateDictionary() {
    Log::Info("Updating dictionary from DataPersistenceManager with all AppData");
    FillDictionary();
}

void AppDataDictionaryHandler::FillDictionary() {
    // The old object is emptied, not reused: whoever still holds it sees no stale profiles.
    if (_dictionary) _dictionary->Clear();
    // Made before the checks below, so a failed fill leaves an empty dictionary and not a null
    // one.
    _dictionary = std::make_shared<DictionaryType>();

    DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    if (manager == nullptr || manager->dataHandler == nullptr) {
        Log::Error("Cannot fill the profile dictionary: there is no persistence manager in the scene.");
        return;
    }
    // The scene's one listing (its records are read-only snapshots, like the dictionary's).
    const ProfileDictionary& profiles = manager->SceneProfiles();
    _dictionary->Reserve(profiles.size());
    for (const auto& [profileId, data] : profiles) SetValue(profileId, data);
}

}  // namespace Larkspur::DataPersistence
