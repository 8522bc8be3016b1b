#pragma once
#include <filesystem>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur::DataPersistence {

// Wipes everything the app keeps (every settings-store key, this device's sharing of the charts,
// every file and directory in the persistent data directory but the log) and starts the app
// again from its start scene.
class DataManager : public Engine::Component {
public:
    static Engine::Ref<DataManager> Instance;

    void OnCreate() override;

    // Bound to a control of the user interface.
    void ResetApp();
    // Deletes the settings store only.
    void DeleteStoredSettings();

    // The file in the persistent data directory that a reset keeps.
    static constexpr const char* kKeptLogFile = "Player.log";

private:
    // False when something could not be deleted; the reset then stops there.
    bool DeleteAllData();
};

}  // namespace Larkspur::DataPersistence
