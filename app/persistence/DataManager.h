#pragma once
#include <filesystem>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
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

    // Raised by a reset before anything of the home is deleted, so that what keeps the home in
    // step with elsewhere lets go of it first (the sync ends this device's sharing: it would
    // otherwise take the charts gone here for charts deleted on every device of the family). A
    // handler that could not sets `refused`, and the reset deletes nothing.
    static Engine::Event<bool&>& BeforeDeletingAllData();

private:
    // False when something could not be deleted; the reset then stops there.
    bool DeleteAllData();
};

}  // namespace Larkspur::DataPersistence
