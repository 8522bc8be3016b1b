/*
 * Advances the hue by the frame's time, wraps it into one turn and writes the resulting colour to
 * the particle system; enabling applies the current hue at once.
 */
#include "app/widgets/ParticleRainbow.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/ParticleSystem.h"

namespace Larkspur::Utility {

Engine::Color ParticleRainbow::ColourOf(float h, float s, float v) {
    h = (h - std::floor(h)) * 6.0f;
    // A tiny negative hue can round up to exactly 6 above; % 6 brings it back to sector 0.
    const int sector = static_cast<int>(h) % 6;
    // Hue 0.25 gives h = 1.5, so sector 1 and f = 0.5: pure is {0.5, 1, 0}.
    const float f = h - std::floor(h);
    Engine::Color pure;
    switch (sector) {
        case 0: pure = {1, f, 0}; break;
        case 1: pure = {1 - f, 1, 0}; break;
        case 2: pure = {0, 1, f}; break;
        case 3: pure = {0, 1 - f, 1}; break;
        case 4: pure = {f, 0, 1}; break;
        default: pure = {1, 0, 1 - f}; break;
    }
    s = Engine::Clamp01(s);
    v = Engine::Clamp01(v);
    // With s = 0.75 and v = 1, a channel of 0 becomes 0.25.
    auto channel = [&](float c) { return v * (1 - s + s * c); };
    return {channel(pure.r), channel(pure.g), channel(pure.b), 1};
}

void ParticleRainbow::OnEnable() { Apply(); }

void ParticleRainbow::OnUpdate() {
    hue += cyclesPerSecond * runtime().time().deltaTime;
    hue -= std::floor(hue);
    Apply();
}

void ParticleRainbow::Apply() {
    auto* ps = GetComponent<Engine::ParticleSystem>();
    if (!ps) return;
    Engine::Color c = ColourOf(hue, saturation, value);
    c.a = ps->main.startColor.a;
    ps->main.startColor = c;
}

}  // namespace Larkspur::Utility
