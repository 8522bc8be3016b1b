#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace Larkspur::Animation {

// Pulses an element (swells to scaleAmount and back) to draw the eye: endlessly, or a given
// number of times after which it stops by itself. Unless isTriggered, it pulses while active.
class ElementPulser : public Engine::Component {
public:
    // Set in the scene.
    float moveTime = 1;  // per half pulse
    float scaleAmount = 1.1f;
    std::int32_t pulses = 0;   // 0 or less: endless
    bool isTriggered = false;  // pulses only when StartPulsing() is called

    bool isMoving = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void StartPulsing();
    void StopPulsing();

private:
    void KillTweens();
    Engine::Tween pulse_;   // the endless loop or the sequence of pulses
    Engine::Tween settle_;  // back to the normal size after a stop
};

}  // namespace Larkspur::Animation
