#pragma once
#include "engine/core/Math.h"

namespace Engine {

class Object;

// The world space of sprites, particles and 2D colliders, which is not the screen: a root
// sits at its anchored position (whatever the screen size), so that objects placed on whole
// numbers stay on whole numbers. (UI rectangles on the screen are RectLayout's.)
// A root's size is its size delta;
// a child's size is its anchors' share of its parent's size plus its size delta. The local
// position is the pivot's offset from the parent's pivot (the anchored position is the pivot's
// offset from the anchors' reference point, which the pivot picks between the anchors). The
// world position composes local positions through the parents' scale and rotation.
class RectGeometry {
public:
    static Vector2 Size(const Object& object);
    static Vector2 LocalPosition(const Object& object);
    static void SetLocalPosition(Object& object, Vector2 position);
    static void SetLocalX(Object& object, float x);
    static Vector2 WorldPosition(const Object& object);
    // The product of the scales of the object and its parents.
    static Vector2 WorldScale(const Object& object);

private:
    // Where the anchored position is measured from, in the parent's local space.
    static Vector2 AnchorReference(const Object& object);
};

}  // namespace Engine
