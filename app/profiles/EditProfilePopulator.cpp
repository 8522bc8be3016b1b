#include "app/profiles/EditProfilePopulator.h"

#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/profiles/ProfileId.h"
#include "engine/store/Log.h"

namespace Larkspur::Profiles {

void EditProfilePopulator::ClearThenPopulate() {
    auto* parent = parentObjectGO.get();
    if (!parent) {
        Engine::Log::Warning("Edit charts list has no parent object");
        return;
    }
    for (Engine::Object* child : parent->children()) runtime().Destroy(*child);

    auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    if (!dictionary) return;
    for (const auto& [key, record] : *dictionary) {
        if (record.profileId == "manage" || record.profileId.empty()) continue;
        Engine::Object& item = runtime().Instantiate(profileEditGO, *parent, "ProfileEditItem");
        auto* profile = item.GetComponent<ProfileId>();
        if (!profile) continue;
        profile->profileId = record.profileId;
        profile->profileName = record.profileName;
        profile->profileColourId = record.profileColourId;
        profile->profileIconId = record.profileIconId;
        if (record.profileIconId >= 1)
            if (auto* icons = iconManager.get()) icons->TryGetIconSprite(record.profileIconId, profile->iconSprite);
    }
}

}  // namespace Larkspur::Profiles
