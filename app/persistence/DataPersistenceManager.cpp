#include "app/persistence/DataPersistenceManager.h"

#include "app/persistence/PackedDate.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/AppInfo.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"

namespace Larkspur::DataPersistence {

using Engine::Log;

Engine::Ref<DataPersistenceManager> DataPersistenceManager::Instance;

void DataPersistenceManager::OnCreate() {
    if (DataPersistenceManager* other = Instance.get(); other != nullptr && other != this) {
        Log::Info("Found more than 1 instance of {0} in the scene. Destroying the newest one.", object().name);
        isDuplicate_ = true;
        runtime().Destroy(object());
        return;
    }
    Instance = this;

    if (disableDataPersistence) Log::Warning("Data Persistence is currently disabled!");

    dataHandler = std::make_unique<FileDataHandler>(Engine::Paths::PersistentDataPath(), fileName, useEncryption);
    Log::Info(useEncryption ? "Data Encryption: On" : "Data Encryption: Off");

    InitializeSelectedProfileId();
}

void DataPersistenceManager::OnEnable() {
    if (isDuplicate_ || sceneLoadedHandle_) return;
    sceneLoadedHandle_ = runtime().sceneLoaded.Subscribe([this](Engine::Scene& scene) { OnSceneLoaded(scene); }, this);
}

void DataPersistenceManager::OnDisable() {
    if (!sceneLoadedHandle_) return;
    runtime().sceneLoaded.Unsubscribe(*sceneLoadedHandle_);
    sceneLoadedHandle_.reset();
}

void DataPersistenceManager::OnQuit() {
    if (isDuplicate_) return;
    SaveApp();
}

void DataPersistenceManager::OnSceneLoaded(Engine::Scene&) {
    UpdateDataPersistenceObjectsList();
    UpdateSelectedProfileId(manageProfileId);
    LoadApp();
}

void DataPersistenceManager::UpdateDataPersistenceObjectsList() {
    dataPersistenceObjects.clear();
    for (IDataPersistence* participant : runtime().FindObjectsOfType<IDataPersistence>(true))
        dataPersistenceObjects.emplace_back(participant);
}

void DataPersistenceManager::InitializeSelectedProfileId() {
    selectedProfileId = dataHandler->GetMostRecentlyUpdatedProfileId().value_or(std::string());
    if (overrideSelectedProfileId) {
        selectedProfileId = testSelectedProfileId;
        Log::Warning("Overrode selected profile id with test id: " + testSelectedProfileId);
    }
}

void DataPersistenceManager::UpdateSelectedProfileId(const std::string& newProfileId) {
    selectedProfileId = newProfileId;
    Log::Info("Selected profile: profile " + selectedProfileId);
}

void DataPersistenceManager::ChangeSelectedProfileId(const std::string& newProfileId, bool _load) {
    UpdateSelectedProfileId(newProfileId);
    if (_load) LoadApp();
}

void DataPersistenceManager::DeleteProfileData(const std::string& profileId) {
    Log::Info("Deleting profile data: " + profileId);
    dataHandler->Delete(profileId);
    InitializeSelectedProfileId();
}

void DataPersistenceManager::NewApp() {
    appData = std::make_shared<AppData>();
    Log::Info("New app created");
}

void DataPersistenceManager::LoadApp() {
    if (disableDataPersistence) return;

    std::optional<AppData> loaded = dataHandler->Load(selectedProfileId, true);
    appData = loaded ? std::make_shared<AppData>(std::move(*loaded)) : nullptr;
    if (!appData && initializeDataIfNull) NewApp();
    if (!appData) {
        Log::Warning("No data was found. A New App needs to be started before data can be loaded.");
        return;
    }

    // A participant that fails ends the fan-out; the failure goes on to the caller.
    FanOut(&IDataPersistence::LoadData);

    Log::Info("Loaded app data for profile " + selectedProfileId);
}

void DataPersistenceManager::SaveApp() {
    if (disableDataPersistence) return;

    if (!appData) {
        Log::Warning("No data was found. A New App needs to be started before data can be saved.");
        return;
    }

    std::shared_ptr<AppData> record = appData;
    FanOut(&IDataPersistence::SaveData);

    // Stamped after the participants, so none of them can change the stamps.
    record->lastUpdated = PackedDate::Now();
    record->appVersion = Engine::AppInfo::Version();

    dataHandler->Save(*record, selectedProfileId);
    Log::Info("Saved app");
}

void DataPersistenceManager::FanOut(void (IDataPersistence::*step)(AppData&)) {
    // The record and the list are held for the whole fan-out, so a participant that loads,
    // starts a new record or scans again meanwhile cannot pull them away. Participants
    // destroyed since the scan are passed over.
    std::shared_ptr<AppData> record = appData;
    const auto participants = dataPersistenceObjects;
    for (const auto& participant : participants)
        if (IDataPersistence* p = participant.get()) (p->*step)(*record);
}

ProfileDictionary DataPersistenceManager::GetAllProfilesAppData() { return dataHandler->LoadAllProfiles(); }

}  // namespace Larkspur::DataPersistence
