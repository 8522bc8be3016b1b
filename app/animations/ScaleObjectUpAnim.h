#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace Larkspur::Animations {

// Grows a pop-up from nothing to its full size each time it becomes active (or when asked).
class ScaleObjectUpAnim : public Engine::Component {
public:
    // Set in the scene.
    float scaleDuration = 2;
    bool beginOnEnable = true;

    // Raised when the growth has run to its end (never when it was cut short).
    Engine::Event<> OnAnimCompleteEvent;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void StartAnimation();

private:
    Engine::Tween scale_;
};

}  // namespace Larkspur::Animations
