#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/profiles/SelectProfileInvoker.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::Profiles {

// Sits on the edit-charts list's container and keeps the ticked chart ids in the order of
// ticking, each once. Lives as long as the main scene: rebuilding the items keeps the list.
class ProfileMultiSelector : public Engine::Component {
public:
    std::vector<std::string> selectedProfileIDs;
    std::vector<Engine::Ref<SelectProfileInvoker>> profileInvokers;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    int GetSelectedProfileCount() const { return static_cast<int>(selectedProfileIDs.size()); }
    // Ticks every item listed now, in the order of the container's descendants.
    void SelectAll();

private:
    void OnSelectedProfile(bool selected, const std::string& profileId);
    void CollectInvokers();
    std::optional<Engine::Event<bool, std::string>::Handle> handle_;
};

}  // namespace Larkspur::Profiles
