/*
 * Makes a new chart from a typed name and a picked icon. The new-profile button opens the panel,
 * GetIconId keeps the icon, and CreateProfile checks both before it changes anything. It then
 * finds a free id, makes the button, creates the record, refreshes the dictionary and hands the
 * button to the chart list, in that order, since the later steps rely on the id and the record.
 */
#include "app/profiles/ProfileCreator.h"

#include "app/persistence/ChartOrder.h"

#include "app/audio/SoundManager.h"
#include "app/info/WarningManager.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/WeekArchive.h"
#include "app/profiles/PopulateChildProfiles.h"
#include "app/profiles/Profile.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Profiles {

using DataPersistence::AppDataDictionaryHandler;
using DataPersistence::DataPersistenceManager;
using Engine::Log;

namespace {
void ShowWarning(const std::string& text) {
    if (auto* warnings = Info::WarningManager::Instance.get()) warnings->DisplayWarning(text);
    else Log::Warning("No warning panel to show: " + text);
}
}  // namespace

void ProfileCreator::OnEnable() {
    if (auto* b = newProfileButton.get()) click_ = b->onClick.SubscribeScoped([this] { NewProfileButtonClick(); });
    if (auto* icons = iconManager.get())
        icon_ = icons->SelectedIconIdEvent.SubscribeScoped([this](int id) { GetIconId(id); });
}

void ProfileCreator::OnDisable() {
    click_.Reset();
    icon_.Reset();
}

// The new-week button stays hidden until CreateProfile succeeds. A rejected name or icon leaves
// the panel open for another try.
void ProfileCreator::NewProfileButtonClick() {
    if (auto* panel = profileCreatePanelGO.get()) panel->SetActive(true);
    if (auto* newWeek = newWeekButtonGO.get()) newWeek->SetActive(false);
}

void ProfileCreator::GetIconId(int _iconId) {
    iconId = _iconId;
    if (auto* panel = chartIconSelectPanelGO.get()) panel->SetActive(false);
}

// Gives the lowest number from 1 up that is free in both the dictionary and the profile
// directories: with 1, 2 and 4 taken, it is 3. The number of a chart that is gone from both can
// thus be given out again, so ids do not tell the order in which charts were made.
std::string ProfileCreator::NextFreeProfileId() {
    auto* handler = AppDataDictionaryHandler::Instance.get();
    auto* manager = DataPersistenceManager::Instance.get();
    const auto* files = manager ? manager->dataHandler.get() : nullptr;
    for (long long n = 1;; ++n) {
        std::string id = std::to_string(n);
        // A directory on disk is taken even when its chart did not load: a new chart must never
        // be written over a family's file that could not be read.
        if (handler && handler->ContainsKey(id)) continue;
        if (files && files->ProfileDirectoryExists(id)) continue;
        return id;
    }
}

void ProfileCreator::CreateProfile() {
    auto* input = profileNameInput.get();
    if (!input) {
        Log::Error("Profile name input field is missing!");
        return;
    }
    const std::string name = input->text();
    if (name.empty()) {
        Log::Warning("Profile name input field is empty!");
        ShowWarning(Engine::Tr("Chart name cannot be empty!"));
        return;
    }
    // Zero or less means that no icon has been picked.
    if (iconId <= 0) {
        Log::Warning("Profile icon not selected!");
        ShowWarning(Engine::Tr("Please select an icon for your chart!"));
        return;
    }

    DataPersistenceManager& manager = *DataPersistenceManager::Instance;
    manager.ChangeSelectedProfileId("manage", true);

    const std::string id = NextFreeProfileId();

    Engine::Object& button = runtime().Instantiate(profileButtonTemplate, *profileSelectPanelGO, "ProfileButton");
    if (auto* profile = button.GetComponent<Profile>()) {
        // Filled in before the manager updates its list of objects below, because Profile tells
        // the manager by profileId which record concerns it.
        profile->profileId = id;
        profile->profileName = name;
        profile->profileIconId = iconId;
        Log::Info("Assigning iconId {0} to profile {1}", iconId, Engine::Printable(id));
        if (auto* icons = iconManager.get()) icons->TryGetIconSprite(iconId, profile->iconSprite);
    } else {
        // The chart is still created in this case; only its button lacks an identity.
        Log::Error("The chart button template carries no Profile");
    }

    manager.ChangeSelectedProfileId(id, false);
    manager.UpdateDataPersistenceObjectsList();
    Log::Info("Creating and saving profile " + Engine::Printable(id));
    // After every chart there is: the list shows the charts in the order they were made.
    const std::int64_t place = DataPersistence::ChartOrder::Next(manager.SceneProfiles());
    // The place is worked out before this call, while the new chart is not yet among the profiles.
    // The id, name and icon match those given to the button, so the two must be changed together.
    manager.CreateRecord(id, [&](DataPersistence::AppData& record) {
        record.profileId = id;
        record.profileName = name;
        record.profileIconId = iconId;
        record.chartOrder = place;
    });
    // The chart's first week begins with its first save.
    if (manager.dataHandler && manager.HasAppData())
        DataPersistence::WeekArchive(manager.dataHandler->ProfileDirectory(id)).MarkStart(Engine::LocalDateTime::Now());
    // Refreshed once the record exists and before the list takes the button: Profile opens a chart
    // only if it found the id in the dictionary, and NextFreeProfileId looks there for taken ids.
    if (auto* dictionary = AppDataDictionaryHandler::Instance.get()) dictionary->UpdateDictionary();
    // The list builds only the buttons in view: the new chart joins it at its end.
    if (auto* list = profileSelectPanelGO ? profileSelectPanelGO->GetComponent<PopulateChildProfiles>() : nullptr)
        list->Adopt(button);

    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
    if (auto* panel = profileCreatePanelGO.get()) panel->SetActive(false);
    if (auto* newWeek = newWeekButtonGO.get()) newWeek->SetActive(true);
    // Raised last, so that listeners find the record, the dictionary, the list and the panels
    // already in their new state.
    OnProfileCreated.Raise();
}

}  // namespace Larkspur::Profiles
