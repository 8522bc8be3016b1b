#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

// A shape that 2D ray casts and point queries find. It counts while it is enabled and its
// object active; its physics layer is its object's layer.
class Collider2D : public Component {
public:
    Vector2 offset{0, 0};  // from the object's position, in its own (scaled) units

    // The shape's axis-aligned box in world space (see Physics2D).
    virtual Rect WorldBounds() const = 0;
    bool OverlapPoint(Vector2 point) const { return WorldBounds().Contains(point); }
    int layer() const;
};

}  // namespace Engine
