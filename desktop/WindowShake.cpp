/*
 * Start stores a clamped time span and strength, from which Offset computes the wobble without
 * changing state.
 */
#include "desktop/WindowShake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Desktop {

void WindowShake::Start(double now, float seconds, float strength) {
    const float length = std::clamp(seconds, kMinSeconds, kMaxSeconds);
    start_ = now;
    // A short shake begun during a longer one keeps the later end.
    until_ = std::max(until_, now + length);
    strength_ = std::clamp(strength, 0.2f, 1.0f);
}

Engine::Vector2 WindowShake::Offset(double now) const {
    if (now >= until_ || now < start_) return {0, 0};
    const double left = until_ - now;
    // Full strength, easing out over the last 0.1 s.
    const float ease = static_cast<float>(std::min(1.0, left / 0.1));
    const double t = now - start_;
    // With 0.05 s left ease is 0.5, so strength 1 gives 2.5 pixels.
    const float a = kPixels * strength_ * ease;
    constexpr double tau = 2 * std::numbers::pi;
    return {a * static_cast<float>(std::sin(t * tau * 24)), 0.4f * a * static_cast<float>(std::sin(t * tau * 17 + 1))};
}

}  // namespace Desktop
