#pragma once
#include "engine/media/Collider2D.h"

namespace Engine {

// A box around the object's position, scaled with the object and its parents. Rotation is not
// applied: the box stays axis-aligned.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};

    Rect WorldBounds() const override;
};

}  // namespace Engine
