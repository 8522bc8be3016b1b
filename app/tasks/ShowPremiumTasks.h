#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace Larkspur {

// The button that opens the premium tasks panel of every active drawer that is not premium-only.
class ShowPremiumTasks : public Engine::Component {
public:
    static Engine::Event<> OnShowPremiumTasks;

    Engine::Ref<Engine::Button> button;  // its own, taken when created

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void InvokeShowPremiumTasks();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur
