#pragma once
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Matrix2D.h"

namespace Engine {

class Object;
class Runtime;

// The space an object's rectangle lives in: its size, its pivot and the transform from its
// pivot-relative coordinates to the screen (logical units, origin bottom-left, y up).
struct RectSpace {
    Vector2 size;
    Vector2 pivot;
    Matrix2D world;
    // The rectangle in its own pivot-relative coordinates.
    Rect localRect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

// Turns the rect data of objects into rectangles on the screen. A root object with a Canvas
// covers the screen; any other root lays out in the screen. Anchors are fractions of the
// parent's rectangle, the anchored position is the pivot's offset from the anchor reference
// point, the size delta is the size beyond the anchors' span; then scale and rotation about
// the pivot, composed up the tree. Computed on demand from the current data: layout groups
// place their children when the UI frame is built (UIFrame), which the event system does at
// the start of every frame.
class RectLayout {
public:
    static constexpr Vector2 kDefaultScreenSize{540, 960};

    // The logical screen size: the event system's, or the default without one.
    static Vector2 ScreenSize(const Runtime& runtime);
    static RectSpace ScreenSpace(const Runtime& runtime);
    // The space of an object given the space of its parent (the screen space for a root).
    static RectSpace ChildSpace(const Object& object, const RectSpace& parent);
    static RectSpace SpaceOf(const Object& object);

    static Vector2 SizeIn(const RectTransform& rect, Vector2 parentSize);
    // The pivot's position in the parent's pivot-relative coordinates.
    static Vector2 PivotPositionIn(const RectTransform& rect, Vector2 parentSize, Vector2 parentPivot);

    static Vector2 Size(const Object& object);
    static Rect LocalRect(const Object& object);
    static Matrix2D WorldMatrix(const Object& object);
    // The screen-space bounding box of the (possibly rotated) rectangle.
    static Rect WorldRect(const Object& object);
    static Vector2 WorldCenter(const Object& object);
    // The pivot on the screen.
    static Vector2 WorldPosition(const Object& object);
    static bool ContainsScreenPoint(const Object& object, Vector2 screenPoint);
    // A screen point in the object's pivot-relative coordinates.
    static Vector2 ScreenToLocal(const Object& object, Vector2 screenPoint);

    // The local position: the pivot relative to the parent's pivot, z kept for tweens of 3D
    // positions (always 0 here). Setting it moves the anchored position.
    static Vector3 LocalPosition(const Object& object);
    static void SetLocalPosition(Object& object, Vector3 position);
    static void SetLocalX(Object& object, float x);
    // Sets the size delta so that the rectangle has this size under its current anchors.
    static void SetSize(Object& object, Vector2 size);

    // The bounding box of a rectangle under a transform.
    static Rect Bounds(const Matrix2D& m, const Rect& r);

private:
    static Vector2 ParentSizeAndPivot(const Object& object, Vector2& parentPivot);
};

}  // namespace Engine
