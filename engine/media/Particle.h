#pragma once
#include "engine/core/Math.h"

namespace Engine {

// One live particle, as a renderer draws it: position in the system's simulation space
// (ParticleSystem::WorldPosition turns it into world space).
struct Particle {
    Vector2 position{0, 0};
    Vector2 velocity{0, 0};
    float age = 0;
    float lifetime = 1;
    Color startColor = Color::White();  // the system's start colour when it was emitted
    float startSize = 1;
    Color color = Color::White();  // as drawn now: the start colour, faded over its life if asked
    float size = 1;                // as drawn now
    float rotation = 0;            // degrees
    float angularVelocity = 0;     // degrees per second
    float remaining() const { return lifetime - age; }
};

}  // namespace Engine
