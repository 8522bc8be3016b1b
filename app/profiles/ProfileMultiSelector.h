#pragma once
#include <string>
#include <vector>

#include "app/profiles/SelectProfileInvoker.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::Profiles {

class EditProfilePopulator;

// Sits on the edit-charts list's container and keeps the ticked chart ids in the order of
// ticking, each once. Lives as long as the main scene: rebuilding the items keeps the list.
class ProfileMultiSelector : public Engine::Component {
public:
    std::vector<std::string> selectedProfileIDs;
    std::vector<Engine::Ref<SelectProfileInvoker>> profileInvokers;
    // The list that fills the container, when it builds only the items in view: tick-all ticks
    // every chart it holds.
    Engine::Ref<EditProfilePopulator> populator;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    int GetSelectedProfileCount() const { return static_cast<int>(selectedProfileIDs.size()); }
    // Ticks every item listed now, in the order of the container's descendants (every chart of
    // the populator's list, built or not).
    void SelectAll();

private:
    void OnSelectedProfile(bool selected, const std::string& profileId);
    void CollectInvokers();
    Engine::Subscription selected_;
};

}  // namespace Larkspur::Profiles
