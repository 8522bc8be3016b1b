#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
}

namespace Larkspur::Info {

// An info button: a tap raises the shared tooltip event with this button's text.
class ToolTipHandler : public Engine::Component {
public:
    Engine::Ref<Engine::Button> infoButton;  // its own button, taken when created
    std::string tooltipText;

    static Engine::Event<const std::string&> OnToolTipInvoke;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void InvokeToolTip();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur::Info
