#pragma once
#include <cstdint>
#include <string>

#include "app/icons/IconManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Larkspur {
class ChartSceneManager;
}

namespace Larkspur::Profiles {

// Creates a chart from the creation panel: the next free numeric id, a button at the end of the
// chart list and a save file of its own, made by the persistence manager's one create call.
class ProfileCreator : public Engine::Component {
public:
    Engine::Event<> OnProfileCreated;
    Engine::Ref<Engine::Button> newProfileButton;
    Engine::Ref<Engine::Object> profileCreatePanelGO;
    Engine::Ref<Engine::Object> profileSelectPanelGO;  // new chart buttons become its children
    Engine::Ref<Engine::Object> chartIconSelectPanelGO;
    Engine::Ref<Engine::InputField> profileNameInput;
    Engine::Ref<Engine::Object> newWeekButtonGO;
    Engine::Ref<Icons::IconManager> iconManager;
    Engine::Ref<ChartSceneManager> chartSceneManager;  // set in the scene; read by no step
    Engine::Template profileButtonTemplate;            // carries a Profile
    std::int32_t iconId = 0;                           // 0: none picked yet

    void OnEnable() override;
    void OnDisable() override;

    void NewProfileButtonClick();
    void GetIconId(int _iconId);
    void CreateProfile();

    // The smallest positive number whose decimal text is neither a key of the dictionary of all
    // profiles nor the name of anything in the data directory.
    static std::string NextFreeProfileId();

private:
    Engine::Subscription click_;
    Engine::Subscription icon_;
};

}  // namespace Larkspur::Profiles
