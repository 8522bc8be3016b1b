#pragma once
#include "engine/core/Math.h"

namespace Engine {

class Object;

// What a pointer handler is told: where the pointer is, how far it moved since the last event,
// where it was pressed, and the object hit under it (top-most raycast target, may be null).
struct PointerEventData {
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    float scrollDelta = 0;  // wheel steps, positive away from the user
    bool dragging = false;
    Object* hit = nullptr;
};

}  // namespace Engine
