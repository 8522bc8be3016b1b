#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/locale/Translation.h"

namespace Engine {
class Object;
}

namespace Larkspur::Info {

// Shows an info button's text under the information header and hides every info button of
// the scene until EnableAllButtons runs. One per scene.
class ToolTipManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Object>> toolTipButtons;
    std::string toolTipHeaderText = Engine::Tr("Information!");

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void DisplayToolTip(const std::string& _toolTipText);
    void DisableAllButtons();
    void EnableAllButtons();

private:
    Engine::Subscription toolTipInvoked_;
};

}  // namespace Larkspur::Info
