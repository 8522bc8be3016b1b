#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/IDataPersistence.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/persistence/ProfileDictionary.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"

namespace Engine {
class Scene;
}

namespace Larkspur::DataPersistence {

// The hub of the load/save cycle: knows which profile is selected, holds its record, reads and
// writes it through the file store and fans it out to every participant (IDataPersistence).
// One per scene. After every scene load it selects and loads the manage profile.
class DataPersistenceManager : public Engine::Component {
public:
    // The live manager; reads as missing once its scene is gone.
    static Engine::Ref<DataPersistenceManager> Instance;

    // Settings, fixed where the scene is built.
    bool disableDataPersistence = false;  // loading and saving do nothing
    bool initializeDataIfNull = false;    // a load that finds no file starts a new record
    bool overrideSelectedProfileId = false;
    std::string testSelectedProfileId = "test";
    // The save file's name inside every profile's directory; the app and the data tool share it.
    std::string fileName = std::string(PersistenceConfig::kSaveFileName);
    bool useEncryption = PersistenceConfig::kUseEncryption;
    // The parent's record: the PIN and the task catalogue.
    static inline const std::string kManageProfileId = "manage";
    std::string manageProfileId = kManageProfileId;

    // State.
    // The selected profile's record, or nothing. A load or a new app replaces the object.
    std::shared_ptr<AppData> appData;
    // The participants found by the last scan, in the order the engine returned them.
    std::vector<Engine::Ref<IDataPersistence>> dataPersistenceObjects;
    std::unique_ptr<FileDataHandler> dataHandler;  // created at set-up

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnQuit() override;

    // The scene-loaded step: scan, select the manage profile, load it.
    void OnSceneLoaded(Engine::Scene& scene);
    // Scans every loaded component (active or not) for participants again.
    void UpdateDataPersistenceObjectsList();

    void ChangeSelectedProfileId(const std::string& newProfileId, bool _load);
    const std::string& GetSelectedprofileID() const { return selectedProfileId; }
    void DeleteProfileData(const std::string& profileId);

    void NewApp();
    void LoadApp();
    void SaveApp();
    bool HasAppData() const { return appData != nullptr; }

    // One change to one named record: the record is taken (the one held when it is that
    // profile's, with its participants' state written in; otherwise read from its file), the
    // change is applied, the record is stamped and saved, and the participants that concern it
    // load it again. A profile with no record to read is not written. Returns whether the file
    // was written. With `reloadReaders` false the readers keep what they hold (a star tap: the
    // grid holds the very list it changed, and a reload would rebuild its rows mid-animation).
    // A record that came from the family's other devices (a sync): written as it stands, with
    // no new stamp (the stamp tells which save came last on any device), then its readers take
    // it, so an open chart shows it at once; nothing: the chart is deleted (the screen is built
    // again when it was open). Done, or why it could not be done.
    Engine::Result<void> ReplaceRecord(const std::string& profileId, const std::optional<AppData>& record);
    // Raised after this device wrote or deleted a record of its own accord (not for a record
    // that came from another device), with the record's id.
    static Engine::Event<const std::string&> OnRecordWritten;
    // Raised after ReplaceRecord wrote or deleted a record that came from another device, once
    // the scene's listing (SceneProfiles) holds what the file now holds, with the record's id.
    Engine::Event<const std::string&> recordArrived;
    bool EditRecord(const std::string& profileId, const std::function<void(AppData&)>& change,
                    bool reloadReaders = true);
    // The same, for a change that may find it cannot be made: when `change` returns false the
    // record is neither stamped nor saved and its readers keep what they hold (the change must
    // then have left the record as it was).
    bool TryEditRecord(const std::string& profileId, const std::function<bool(AppData&)>& change,
                       bool reloadReaders = true);
    // The one call that makes a record: `profileId` is selected and gets a new record, held from
    // then on; the participants that concern it write what they keep into it, then `fill`, and it
    // is stamped and saved. Returns whether the file was written.
    bool CreateRecord(const std::string& profileId, const std::function<void(AppData&)>& fill = {});
    // The profile whose record is held, or empty. Differs from the selection after selecting
    // without loading, until the next load, new record or save.
    const std::string& HeldProfileId() const { return heldProfileId_; }
    // Whether the last save failed (the parent has been told once for the spell).
    bool IsSaveFailing() const { return saveFailing_; }
    // Every profile on disk, as listed once for this scene (SceneProfiles), with lists of its own.
    ProfileDictionary GetAllProfilesAppData();
    // Every profile on disk, listed once when the scene loads and shared by every component of
    // the scene that needs them (the start-up selection, the login, the profile dictionary).
    // Kept up to date with what this manager saves and deletes.
    const ProfileDictionary& SceneProfiles();

private:
    void UpdateSelectedProfileId(const std::string& newProfileId);
    void DeleteProfileData(const std::string& profileId, bool byThisDevice);
    void InitializeSelectedProfileId();
    // Hands `record`, the record of `recordId`, to every participant it concerns.
    void FanOut(void (IDataPersistence::*step)(AppData&), const std::string& recordId,
                const std::shared_ptr<AppData>& record);
    // Stamps and writes the record; tells the parent when a failing spell begins.
    bool StampAndWrite(AppData& record, const std::string& profileId);
    // Whether the record held, as its participants have it now, is what its file holds: written
    // by this version, nothing changed since it was read or written, the file and its backup there.
    bool HeldRecordUnchanged(const AppData& record, const std::string& profileId) const;

    std::string selectedProfileId;
    std::string heldProfileId_;
    // The held record as its file holds it, stamp aside (see ContentOf); empty when not known.
    std::string heldAsStored_;
    std::optional<ProfileDictionary> sceneProfiles_;
    bool saveFailing_ = false;
    bool isDuplicate_ = false;
    Engine::Subscription sceneLoaded_;
};

}  // namespace Larkspur::DataPersistence
