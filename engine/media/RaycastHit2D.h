#pragma once
#include "engine/core/Math.h"

namespace Engine {

class Collider2D;

// What a 2D ray cast found; reads false when it found nothing.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point{0, 0};
    Vector2 normal{0, 0};  // zero when the ray started inside the collider
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace Engine
