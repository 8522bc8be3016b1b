#pragma once
#include "engine/tween/Ease.h"

namespace Engine {

// The ease curves (see Ease.h for their definitions).
class Easing {
public:
    static constexpr float kBackOvershoot = 1.70158f;

    // Position along the way from start (0) to end (1) at the time fraction t (0..1).
    static float Evaluate(Ease ease, float t, float overshoot, float period);
    // With the ease's own default parameters.
    static float Evaluate(Ease ease, float t) { return Evaluate(ease, t, DefaultOvershoot(ease), DefaultPeriod(ease)); }
    static float DefaultOvershoot(Ease ease);
    static float DefaultPeriod(Ease ease);
    static const char* Name(Ease ease);
};

}  // namespace Engine
