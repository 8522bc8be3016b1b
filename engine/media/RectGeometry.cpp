/*
 * Turns anchored rectangles into sizes, positions and scales by walking up the parent chain.
 * AnchorReference links the two position forms: LocalPosition adds it, the setters subtract it,
 * and WorldPosition composes the local positions up to the root. Nothing is cached, so results
 * follow the current rectangles.
 */
#include "engine/media/RectGeometry.h"

#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

Vector2 RectGeometry::Size(const Object& object) {
    const RectTransform& r = object.rect;
    // A root (a canvas) is sized against the screen, as the layout sizes it.
    if (!object.parent()) return RectLayout::Size(object);
    const Vector2 p = Size(*object.parent());
    // A parent 200 wide with anchors 0.25 to 0.75 and a size delta of 10 gives 110.
    return {p.x * (r.anchorMax.x - r.anchorMin.x) + r.sizeDelta.x,
            p.y * (r.anchorMax.y - r.anchorMin.y) + r.sizeDelta.y};
}

Vector2 RectGeometry::AnchorReference(const Object& object) {
    const Object* parent = object.parent();
    if (!parent) return {0, 0};
    const RectTransform& r = object.rect;
    const Vector2 p = Size(*parent);
    const Vector2 pp = parent->rect.pivot;
    const float ax = Lerp(r.anchorMin.x, r.anchorMax.x, r.pivot.x);
    const float ay = Lerp(r.anchorMin.y, r.anchorMax.y, r.pivot.y);
    // With a parent 200 wide, its pivot at 0.5 and ax 0.25, the reference is at -50.
    return {(ax - pp.x) * p.x, (ay - pp.y) * p.y};
}

Vector2 RectGeometry::LocalPosition(const Object& object) {
    return object.rect.anchoredPosition + AnchorReference(object);
}

// The reference depends on anchors, pivot and parent size, so changing those afterwards moves the
// object.
void RectGeometry::SetLocalPosition(Object& object, Vector2 position) {
    object.rect.anchoredPosition = position - AnchorReference(object);
}

void RectGeometry::SetLocalX(Object& object, float x) {
    object.rect.anchoredPosition.x = x - AnchorReference(object).x;
}

Vector2 RectGeometry::WorldPosition(const Object& object) {
    Vector2 pos = LocalPosition(object);
    for (const Object* p = object.parent(); p; p = p->parent()) {
        const RectTransform& pr = p->rect;
        // Scale, then rotation, then the parent's own offset; another order would give other
        // positions. The object's own scale and rotation do not move its pivot.
        const Vector2 scaled{pos.x * pr.localScale.x, pos.y * pr.localScale.y};
        const float a = pr.localRotation * std::numbers::pi_v<float> / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        pos = Vector2{scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c} + LocalPosition(*p);
    }
    return pos;
}

Vector2 RectGeometry::WorldScale(const Object& object) {
    Vector2 s{object.rect.localScale.x, object.rect.localScale.y};
    for (const Object* o = object.parent(); o; o = o->parent()) {
        s.x *= o->rect.localScale.x;
        s.y *= o->rect.localScale.y;
    }
    return s;
}

}  // namespace Engine
