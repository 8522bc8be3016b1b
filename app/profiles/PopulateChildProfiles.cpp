#include "app/profiles/PopulateChildProfiles.h"

#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/profiles/Profile.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"

namespace Larkspur::Profiles {

using DataPersistence::AppDataDictionaryHandler;
using Engine::Log;

void PopulateChildProfiles::OnStart() {
    profileSelectPanelGO = &object();
    PopulateProfiles();
}

void PopulateChildProfiles::PopulateProfiles() {
    Log::Info("Populating child profiles");
    auto* handler = AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    if (!dictionary || dictionary->Count() == 0 ||
        (dictionary->Count() == 1 && dictionary->begin()->first == "manage")) {
        Log::Info("No profiles found to generate buttons for");
        return;
    }

    for (const auto& [key, record] : *dictionary) {
        if (record.profileId == "manage" || record.profileId.empty()) continue;
        Engine::Object& button = runtime().Instantiate(profileButtonTemplate, *profileSelectPanelGO, "ProfileButton");
        auto* profile = button.GetComponent<Profile>();
        if (!profile) {
            Log::Error("The chart button template carries no Profile");
            runtime().Destroy(button);
            continue;
        }
        profile->profileId = record.profileId;
        profile->profileName = record.profileName;
        profile->profileColourId = record.profileColourId;
        profile->profileIconId = record.profileIconId;
        if (auto* icons = iconManager.get()) icons->TryGetIconSprite(record.profileIconId, profile->iconSprite);
        profileObjects.emplace_back(button);
        button.rect.localScale = {0, 0, 0};
    }

    Invoke("PopUp", kPopUpDelay, [this] { StartRoutine(PopUpButtons()); });
}

Engine::Routine PopulateChildProfiles::PopUpButtons() {
    // A copy: the list may be read while the routine waits.
    const auto buttons = profileObjects;
    for (const auto& ref : buttons) {
        if (auto* button = ref.get())
            Engine::Tweens::Scale(*button, Engine::Vector3{1, 1, 1}, kPopUpDuration).SetEase(Engine::Ease::OutCubic);
        co_await Engine::Seconds{kPopUpInterval};
    }
}

}  // namespace Larkspur::Profiles
