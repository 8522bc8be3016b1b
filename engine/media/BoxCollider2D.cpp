/*
 * Works out a collider's axis-aligned box in world space from its object's position and scale.
 */
#include "engine/media/BoxCollider2D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/media/RectGeometry.h"

namespace Engine {

Rect BoxCollider2D::WorldBounds() const {
    const Vector2 scale = RectGeometry::WorldScale(object());
    const Vector2 centre = RectGeometry::WorldPosition(object()) + Vector2{offset.x * scale.x, offset.y * scale.y};
    // A mirrored object has a negative scale; abs keeps the width and height from going negative.
    const float w = std::abs(size.x * scale.x), h = std::abs(size.y * scale.y);
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

}  // namespace Engine
