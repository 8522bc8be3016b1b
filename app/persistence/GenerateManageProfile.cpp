#include "app/persistence/GenerateManageProfile.h"

#include <locale>
#include <stdexcept>

#include "app/persistence/DataPersistenceManager.h"
#include "engine/device/AppInfo.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"

namespace Larkspur::DataPersistence {

using Engine::Log;

void GenerateManageProfile::OnStart() {
    auto& manager = *DataPersistenceManager::Instance;
    // Whether the files exist, not whether they read: a manage record that does not load (and
    // could not be rolled back) is left for the parent to recover, never overwritten by a new one.
    HasData = manager.dataHandler->HasSavedData(ProfileId);
    manager.ChangeSelectedProfileId(ProfileId, false);
    if (HasData) {
        Log::Info("Profile data found for profile" + Engine::Printable(ProfileId));
        return;
    }
    manager.CreateRecord(ProfileId);
    Engine::Settings::SetInt("isManageProfCreated", 1);
}

void GenerateManageProfile::SaveData(AppData& data) {
    Log::Info("Profile ID matches ID on DataPersistentManager. Saving data");
    data.profileId = ProfileId;
    data.profileName = ProfileId;
}

void GenerateManageProfile::LoadData(AppData& data) {
    const std::string current = Engine::AppInfo::Version();
    if (CompareVersionText(data.appVersion, current) >= 0) Log::Info("App version is up to date.");
    else
        Log::Info("Last saved App version " + Engine::Printable(data.appVersion) +
                  " is lower than the current version " + current + ".");
}

int GenerateManageProfile::CompareVersionText(const std::string& a, const std::string& b) {
    // The same text is the same version in any order (and the usual case: a home saved by this
    // version), with no need to load the environment's locale for it.
    if (a == b) return 0;
    // The environment's order, looked up once: the environment does not change while the app runs.
    static const std::locale culture = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            // The environment names a locale that is not installed: plain text order.
            return std::locale::classic();
        }
    }();
    const auto& collate = std::use_facet<std::collate<char>>(culture);
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

}  // namespace Larkspur::DataPersistence
