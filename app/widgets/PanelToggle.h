#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
class Object;
}  // namespace Engine

namespace Larkspur {
class PanelOpenCloseAnim;
}

namespace Larkspur::Utility {

// A button that opens a panel. A plain toggle (basicToggle) opens and closes its panel, with
// the panel's closing animation when it has one, and shows the hidePanels while the panel is
// closed. An exclusive toggle only opens: it closes at once whichever panel an exclusive toggle
// opened last, and hides the hidePanels.
class PanelToggle : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::Object> toPanel;
    std::vector<Engine::Ref<Engine::Object>> hidePanels;
    // Found when created.
    Engine::Ref<Engine::Button> button;
    // The panel an exclusive toggle opened last, shared by all of them for the whole run.
    static Engine::Ref<Engine::Object> currentPanel;
    // The panel's closing animation, if it has one; found when created.
    Engine::Ref<PanelOpenCloseAnim> anim;
    // Set in the scene.
    bool basicToggle = false;
    // Whether toPanel itself was active at the last click.
    bool isActive = false;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void TogglePanel();
    // Flips toPanel's own active flag.
    void SwitchState();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur::Utility
