#include "app/persistence/DataPersistenceManager.h"

#include "app/persistence/ChartOrder.h"

#include "app/info/WarningManager.h"
#include "app/persistence/PackedDate.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/device/AppInfo.h"
#include "engine/locale/Translation.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"

namespace Larkspur::DataPersistence {

using Engine::Log;

namespace {

// What a record says, apart from the moment it was written.
std::string ContentOf(const AppData& record) {
    AppData unstamped = record;
    unstamped.lastUpdated = 0;
    return Engine::RecordSerializer::ToJson(unstamped);
}

}  // namespace

Engine::Ref<DataPersistenceManager> DataPersistenceManager::Instance;
Engine::Event<const std::string&> DataPersistenceManager::OnRecordWritten;

void DataPersistenceManager::OnCreate() {
    if (!Engine::KeepFirstInstance(Instance, *this)) {
        isDuplicate_ = true;
        return;
    }

    if (disableDataPersistence) Log::Warning("Data Persistence is currently disabled!");

    dataHandler = std::make_unique<FileDataHandler>(Engine::Paths::PersistentDataPath(), fileName, useEncryption);
    Log::Info(useEncryption ? "Data Encryption: On" : "Data Encryption: Off");

    InitializeSelectedProfileId();
}

void DataPersistenceManager::OnEnable() {
    if (isDuplicate_ || sceneLoaded_) return;
    sceneLoaded_ = runtime().sceneLoaded.SubscribeScoped([this](Engine::Scene& scene) { OnSceneLoaded(scene); });
}

void DataPersistenceManager::OnDisable() { sceneLoaded_.Reset(); }

void DataPersistenceManager::OnQuit() {
    if (isDuplicate_) return;
    SaveApp();
}

void DataPersistenceManager::OnSceneLoaded(Engine::Scene&) {
    UpdateDataPersistenceObjectsList();
    UpdateSelectedProfileId(manageProfileId);
    LoadApp();
    // Charts an older version saved get their place in the list, once.
    if (!disableDataPersistence && dataHandler) ChartOrder::AssignMissing(*this);
}

void DataPersistenceManager::UpdateDataPersistenceObjectsList() {
    dataPersistenceObjects.clear();
    for (IDataPersistence* participant : runtime().FindObjectsOfType<IDataPersistence>(true))
        dataPersistenceObjects.emplace_back(participant);
}

void DataPersistenceManager::InitializeSelectedProfileId() {
    selectedProfileId = FileDataHandler::MostRecentlyUpdated(SceneProfiles()).value_or(std::string());
    if (overrideSelectedProfileId) {
        selectedProfileId = testSelectedProfileId;
        Log::Warning("Overrode selected profile id with test id: " + Engine::Printable(testSelectedProfileId));
    }
}

void DataPersistenceManager::UpdateSelectedProfileId(const std::string& newProfileId) {
    selectedProfileId = newProfileId;
    Log::Info("Selected profile: profile " + Engine::Printable(selectedProfileId));
}

void DataPersistenceManager::ChangeSelectedProfileId(const std::string& newProfileId, bool _load) {
    UpdateSelectedProfileId(newProfileId);
    if (_load) LoadApp();
}

void DataPersistenceManager::DeleteProfileData(const std::string& profileId) { DeleteProfileData(profileId, true); }

void DataPersistenceManager::DeleteProfileData(const std::string& profileId, bool byThisDevice) {
    Log::Info("Deleting profile data: " + Engine::Printable(profileId));
    dataHandler->Delete(profileId);
    if (byThisDevice) OnRecordWritten.Raise(profileId);
    if (sceneProfiles_ && !dataHandler->HasSavedData(profileId)) sceneProfiles_->Remove(profileId);
    // The deleted profile's record must not outlive it: a save would write it under whichever
    // profile is selected next.
    if (heldProfileId_ == profileId) {
        appData.reset();
        heldProfileId_.clear();
        heldAsStored_.clear();
    }
    // A chart deleted on another device leaves the selection alone unless it was selected: the
    // record held here (the manage record, or the chart open) is saved under the selected id.
    if (byThisDevice || selectedProfileId == profileId) InitializeSelectedProfileId();
}

void DataPersistenceManager::NewApp() {
    appData = std::make_shared<AppData>();
    heldProfileId_ = selectedProfileId;
    heldAsStored_.clear();
    Log::Info("New app created");
}

void DataPersistenceManager::LoadApp() {
    if (disableDataPersistence) return;

    std::optional<AppData> loaded = dataHandler->Load(selectedProfileId, true);
    appData = loaded ? std::make_shared<AppData>(std::move(*loaded)) : nullptr;
    heldProfileId_ = appData ? selectedProfileId : std::string();
    // Taken before the participants see it: what they change on loading is a change to save.
    heldAsStored_ = appData ? ContentOf(*appData) : std::string();
    if (!appData && initializeDataIfNull) NewApp();
    if (!appData) {
        Log::Warning("No data was found. A New App needs to be started before data can be loaded.");
        return;
    }

    // A participant that fails ends the fan-out; the failure goes on to the caller.
    FanOut(&IDataPersistence::LoadData, selectedProfileId, appData);

    Log::Info("Loaded app data for profile " + Engine::Printable(selectedProfileId));
}

void DataPersistenceManager::SaveApp() {
    if (disableDataPersistence) return;

    if (!appData) {
        Log::Warning("No data was found. A New App needs to be started before data can be saved.");
        return;
    }

    // The record held is written under the selected id (after selecting without loading, that
    // is how a new chart gets its file), so the participants of the selected profile write it.
    std::shared_ptr<AppData> record = appData;
    const std::string profileId = selectedProfileId;
    FanOut(&IDataPersistence::SaveData, profileId, record);
    // A save that would change nothing writes nothing: the file, its backup, its stamp and the
    // sync's view of it stay as they are (a start and quit leaves the home untouched).
    if (HeldRecordUnchanged(*record, profileId)) {
        Log::Info("Nothing changed since the last save: no file written");
        Log::Info("Saved app");
        return;
    }
    StampAndWrite(*record, profileId);
    if (record == appData) heldProfileId_ = profileId;
    Log::Info("Saved app");
}

bool DataPersistenceManager::HeldRecordUnchanged(const AppData& record, const std::string& profileId) const {
    return &record == appData.get() && !heldAsStored_.empty() && profileId == heldProfileId_ &&
           record.appVersion == Engine::AppInfo::Version() &&
           Engine::AtomicFile::FileExists(dataHandler->SaveFilePath(profileId)) &&
           Engine::AtomicFile::FileExists(dataHandler->BackupFilePath(profileId)) && ContentOf(record) == heldAsStored_;
}

Engine::Result<void> DataPersistenceManager::ReplaceRecord(const std::string& profileId,
                                                           const std::optional<AppData>& incoming) {
    using Replaced = Engine::Result<void>;
    if (disableDataPersistence) return Replaced::Failure("saving is switched off");
    if (!incoming) {
        const bool open = profileId == selectedProfileId || profileId == heldProfileId_;
        DeleteProfileData(profileId, false);
        if (dataHandler->HasSavedData(profileId)) return Replaced::Failure("the chart's files could not be deleted");
        recordArrived.Raise(profileId);
        // The chart on screen is gone: the screen is built again without it.
        if (open && runtime().activeScene()) runtime().LoadScene(runtime().activeScene()->buildIndex());
        return Replaced::Done();
    }
    auto record = std::make_shared<AppData>(CopyOf(*incoming));
    const Engine::Result<void> saved = dataHandler->Save(*record, profileId);
    if (!saved) return Replaced::Failure(saved.reason().empty() ? "the file could not be written" : saved.reason());
    if (sceneProfiles_) sceneProfiles_->Add(profileId, CopyOf(*record));
    const bool held = appData && heldProfileId_ == profileId;
    if (held && profileId == selectedProfileId) LoadApp();
    else FanOut(&IDataPersistence::LoadData, profileId, record);
    // The file now holds another record than the one held (not loaded again while another
    // profile is selected): a save of the held one must write.
    if (held && profileId != selectedProfileId) heldAsStored_.clear();
    recordArrived.Raise(profileId);
    return Replaced::Done();
}

bool DataPersistenceManager::CreateRecord(const std::string& profileId, const std::function<void(AppData&)>& fill) {
    if (disableDataPersistence) return false;
    if (selectedProfileId != profileId) UpdateSelectedProfileId(profileId);
    NewApp();
    const std::shared_ptr<AppData> record = appData;
    FanOut(&IDataPersistence::SaveData, profileId, record);
    if (fill) fill(*record);
    const bool written = StampAndWrite(*record, profileId);
    Log::Info("Saved app");
    return written;
}

bool DataPersistenceManager::EditRecord(const std::string& profileId, const std::function<void(AppData&)>& change,
                                        bool reloadReaders) {
    return TryEditRecord(
        profileId,
        [&change](AppData& record) {
            change(record);
            return true;
        },
        reloadReaders);
}

bool DataPersistenceManager::TryEditRecord(const std::string& profileId, const std::function<bool(AppData&)>& change,
                                           bool reloadReaders) {
    if (disableDataPersistence) return false;
    const bool held = appData && !profileId.empty() && heldProfileId_ == profileId;
    std::shared_ptr<AppData> record;
    if (held) {
        record = appData;
        // What the participants keep goes in first, so that the change has the last word over
        // anything a participant still holds from before.
        FanOut(&IDataPersistence::SaveData, profileId, record);
    } else if (auto loaded = dataHandler->Load(profileId, true)) {
        record = std::make_shared<AppData>(std::move(*loaded));
    } else {
        Log::Warning("No data was found for profile " + Engine::Printable(profileId) + ". Nothing was changed.");
        return false;
    }
    if (!change(*record)) return false;
    const bool written = StampAndWrite(*record, profileId);
    Log::Info("Saved app");

    // Its readers take the record again: the one selected from its file, as a load does.
    if (!reloadReaders) return written;
    if (held && profileId == selectedProfileId) LoadApp();
    else FanOut(&IDataPersistence::LoadData, profileId, record);
    return written;
}

bool DataPersistenceManager::StampAndWrite(AppData& record, const std::string& profileId) {
    // Stamped after the participants, so none of them can change the stamps.
    record.lastUpdated = PackedDate::Now();
    record.appVersion = Engine::AppInfo::Version();

    const Engine::Result<void> saved = dataHandler->Save(record, profileId);
    if (&record == appData.get()) heldAsStored_.clear();
    if (saved) {
        saveFailing_ = false;
        if (&record == appData.get()) heldAsStored_ = ContentOf(record);
        // The scene's listing holds what the file now holds, with lists of its own: the
        // record's lists go on changing in place.
        if (sceneProfiles_) sceneProfiles_->Add(profileId, CopyOf(record));
        OnRecordWritten.Raise(profileId);
        return true;
    }
    if (!saved.reason().empty() && !saveFailing_) {
        // Once per failing spell: the parent learns that changes are not being kept, and why,
        // without a warning for every star.
        saveFailing_ = true;
        const std::string text = Engine::TrF(
            "Your change could not be saved: {0}. It will be lost when the app closes.", saved.reason());
        if (auto* warnings = Info::WarningManager::Instance.get()) warnings->DisplayWarning(text);
        else Log::Warning("No warning panel to show: " + text);
    }
    return false;
}

void DataPersistenceManager::FanOut(void (IDataPersistence::*step)(AppData&), const std::string& recordId,
                                    const std::shared_ptr<AppData>& record) {
    // The record and the list are held for the whole fan-out, so a participant that loads,
    // starts a new record or scans again meanwhile cannot pull them away. Participants
    // destroyed since the scan are passed over. Which participant a record reaches is decided
    // here alone, from what each says it concerns.
    const std::shared_ptr<AppData> keep = record;  // NOLINT(performance-unnecessary-copy-initialization): holds it
    const auto participants = dataPersistenceObjects;
    for (const auto& participant : participants) {
        IDataPersistence* p = participant.get();
        if (p && p->Concerns().Covers(recordId, selectedProfileId, manageProfileId)) (p->*step)(*keep);
    }
}

const ProfileDictionary& DataPersistenceManager::SceneProfiles() {
    if (!sceneProfiles_) sceneProfiles_ = dataHandler->LoadAllProfiles();
    return *sceneProfiles_;
}

ProfileDictionary DataPersistenceManager::GetAllProfilesAppData() {
    ProfileDictionary copy;
    for (const auto& [profileId, data] : SceneProfiles()) copy.Add(profileId, CopyOf(data));
    return copy;
}

}  // namespace Larkspur::DataPersistence
