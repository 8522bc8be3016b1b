#include "app/persistence/DataManager.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/persistence/DataPersistenceManager.h"
#include "app/scenes/SceneHandler.h"
#include "engine/core/Runtime.h"
#include "engine/store/DirectoryHandle.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"

namespace Larkspur::DataPersistence {

namespace fs = std::filesystem;
using Engine::Log;

Engine::Ref<DataManager> DataManager::Instance;

void DataManager::OnCreate() {
    // The earlier instance goes and this one takes its place, so the instance never reads as
    // missing while a DataManager is in the scene.
    if (DataManager* earlier = Instance.get(); earlier != nullptr && earlier != this) runtime().Destroy(*earlier);
    Instance = this;
    Log::Info("Persistent Data Path: " + Engine::Paths::PersistentDataPath().string());
}

void DataManager::ResetApp() {
    Log::Info("Resetting app and destroying all persistent data");
    if (!DeleteAllData()) return;

    // The running scene's record would otherwise be written back by a save (or the quit) before
    // the start scene replaces it, bringing a deleted profile back.
    if (DataPersistenceManager* manager = DataPersistenceManager::Instance.get()) manager->appData.reset();

    if (Scenes::SceneHandler* scenes = Scenes::SceneHandler::Instance.get()) scenes->LoadScene(0, 0.1f);
    else Log::Error("Cannot start again from the start scene: there is no scene handler in the scene.");
}

void DataManager::DeleteStoredSettings() {
    Log::Info("Deleting all stored settings");
    Engine::Settings::DeleteAll();
    Engine::Settings::Save();
}

Engine::Event<bool&>& DataManager::BeforeDeletingAllData() {
    static Engine::Event<bool&> event;
    return event;
}

bool DataManager::DeleteAllData() {
    DeleteStoredSettings();

    // Whatever keeps the home in step with elsewhere lets go first (this device stops sharing
    // before any chart goes).
    bool refused = false;
    BeforeDeletingAllData().Raise(refused);
    if (refused) return false;

    const fs::path root = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    // The data directory's own type: one that is a symbolic link is not followed (its target,
    // wherever it is, is not emptied); opening it below refuses it.
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (!fs::is_directory(rootStatus) && !fs::is_symlink(rootStatus)) {
        Log::Info("Failed to find persistent data path");
        return true;
    }
    auto failed = [&](const std::string& why) {
        Log::Error(fmt::format("Error occured when trying to delete all persistent data at path: {0}\n{1}",
                               root.string(), why));
        return false;
    };
    // Worked on from the directory's descriptor: an entry swapped for a link meanwhile is
    // removed itself, and its target, wherever it is, stays untouched.
    const Engine::Result<Engine::DirectoryHandle> dir = Engine::DirectoryHandle::Open(root);
    if (!dir) return failed(dir.reason());
    const Engine::Result<std::vector<std::string>> names = dir->Names();
    if (!names) return failed(names.reason());
    // Directories first (every profile with its files), then the files, keeping the log.
    // The charts go before the manage record: a reset cut short leaves charts only beside
    // the parent's PIN, never without it.
    const DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
    const std::string manageId = manager ? manager->manageProfileId : std::string("manage");
    std::vector<std::string> files;
    bool hasManage = false;
    for (const std::string& name : *names) {
        const Engine::Result<bool> isDirectory = dir->IsDirectory(name);
        if (!isDirectory) return failed(isDirectory.reason());
        if (!*isDirectory) files.push_back(name);
        else if (name == manageId) hasManage = true;
        else if (const Engine::Result<void> removed = dir->Remove(name); !removed) return failed(removed.reason());
    }
    if (hasManage)
        if (const Engine::Result<void> removed = dir->Remove(manageId); !removed) return failed(removed.reason());
    for (const std::string& name : files)
        if (name != kKeptLogFile)
            if (const Engine::Result<void> removed = dir->Remove(name); !removed) return failed(removed.reason());
    return true;
}

}  // namespace Larkspur::DataPersistence
