#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Toggle;
}

namespace Larkspur::Login {

// The switch "Children give their own stars": stores ParentLock::kChildrenGiveStarsKey (1 on,
// 0 off) at once. On, a locked chart gives a star to whoever taps an empty day.
class ChildStarsToggler : public Engine::Component {
public:
    Engine::Ref<Engine::Toggle> toggle;  // found on the own object when created

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Changed(bool on);

private:
    Engine::Subscription change_;
};

}  // namespace Larkspur::Login
