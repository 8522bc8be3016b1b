#pragma once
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
    std::string manageProfileId = "manage";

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
    // Every profile on disk, read afresh at each call.
    ProfileDictionary GetAllProfilesAppData();

private:
    void UpdateSelectedProfileId(const std::string& newProfileId);
    void InitializeSelectedProfileId();
    void FanOut(void (IDataPersistence::*step)(AppData&));

    std::string selectedProfileId;
    bool isDuplicate_ = false;
    std::optional<Engine::Event<Engine::Scene&>::Handle> sceneLoadedHandle_;
};

}  // namespace Larkspur::DataPersistence
