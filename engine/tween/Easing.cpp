/*
 * Turns a time fraction into a position along a tween. Evaluate clamps the time and then applies
 * the chosen curve, with the two flash eases sharing one zigzag function. The result can exceed 1
 * for OutBack, so users of it must accept values past the end.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }

// With two flashes and period 0.5 there are five parts. At t = 0.7, s is 3.5, so this is part 3,
// the second fall, halfway down a depth of 0.5: the result is 0.75.
float FlashCurve(float t, float flashes, float period) {
    const int n = std::max(0, static_cast<int>(std::lround(flashes)));
    if (n == 0) return t;
    const float damping = std::clamp(period, 0.0f, 1.0f);
    const int parts = 2 * n + 1;
    const float s = t * static_cast<float>(parts);
    // At t = 1 the floor equals parts; the clamp keeps the last rise with u = 1, which lands on
    // the end value.
    const int i = std::clamp(static_cast<int>(std::floor(s)), 0, parts - 1);
    const float u = s - static_cast<float>(i);
    if (i % 2 == 1) {
        // The k-th fall, from the end value back by depth_k.
        const int k = (i + 1) / 2;
        // The first fall has exponent 0, so it is full depth even when damping is 0.
        const float depth = std::pow(damping, static_cast<float>(k - 1));
        return 1 - depth * u;
    }
    // A rise, from where the previous fall left off (0 for the first one) to the end value.
    const int k = i / 2;
    const float low = k == 0 ? 0.0f : 1 - std::pow(damping, static_cast<float>(k - 1));
    return low + (1 - low) * u;
}

}  // namespace

float Easing::Evaluate(Ease ease, float t, float overshoot, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return OutQuad(t);
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::OutBack: {
            const float u = t - 1;
            // u runs from -1 to 0, giving exactly 0 and 1 at the ends. With the default overshoot,
            // t = 0.5 already gives about 1.088.
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::Flash: return FlashCurve(t, overshoot, period);
        case Ease::OutFlash: return FlashCurve(OutQuad(t), overshoot, period);
    }
    return t;
}

float Easing::DefaultOvershoot(Ease ease) {
    switch (ease) {
        case Ease::OutBack: return kBackOvershoot;
        // For the flash eases 0 means no flashes, so they need an explicit count to flash at all.
        default: return 0;
    }
}

float Easing::DefaultPeriod(Ease) { return 1; }

const char* Easing::Name(Ease ease) {
    switch (ease) {
        case Ease::Linear: return "Linear";
        case Ease::OutQuad: return "OutQuad";
        case Ease::OutCubic: return "OutCubic";
        case Ease::OutBack: return "OutBack";
        case Ease::Flash: return "Flash";
        case Ease::OutFlash: return "OutFlash";
    }
    return "?";
}

}  // namespace Engine
