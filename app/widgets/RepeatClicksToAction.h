#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Larkspur::Utility {

// Fires an action after a number of clicks; the clicks add up with no time limit and keep
// counting across activations. OnClick is bound to a button in the scene.
class RepeatClicksToAction : public Engine::Component {
public:
    // Bound in the scene.
    Engine::Event<> action;
    // Set in the scene.
    int clicksToAction = 5;
    int clicks = 0;

    void OnClick();
};

}  // namespace Larkspur::Utility
