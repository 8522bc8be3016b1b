#pragma once
#include <vector>

#include "app/presentation/IconManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Profiles {

// Builds the chart list from the dictionary of all profiles once before its first frame, one
// button per chart in the dictionary's order, and pops the buttons up one after another.
class PopulateChildProfiles : public Engine::Component {
public:
    static constexpr double kPopUpDelay = 0.1;    // after the first frame
    static constexpr double kPopUpInterval = 0.25;
    static constexpr float kPopUpDuration = 1.0f;

    Engine::Ref<Engine::Object> profileSelectPanelGO;  // becomes the own object at start
    Engine::Ref<Icons::IconManager> iconManager;
    Engine::Template profileButtonTemplate;  // carries a Profile
    std::vector<Engine::Ref<Engine::Object>> profileObjects;
    Engine::Ref<Engine::Object> newWeekButtonGO;  // set in the scene; read by no step

    void OnStart() override;

private:
    void PopulateProfiles();
    Engine::Routine PopUpButtons();
};

}  // namespace Larkspur::Profiles
