/*
 * Resolves anchored rectangles into sizes and world matrices by walking from the screen down to
 * the object, since each rectangle depends on its parent's size, pivot and matrix. SpaceOf makes
 * the walk, ChildSpace one step of it, and the queries for size, bounds, centre and hits read the
 * resulting RectSpace. Nothing is stored between calls, so a result reflects the rect data of that
 * moment and costs a walk over all ancestors. An object's local origin is its pivot.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

Vector2 RectLayout::ScreenSize(const Runtime& runtime) {
    if (const auto* es = runtime.GetSystem<EventSystem>()) return es->screenSize;
    return kDefaultScreenSize;
}

RectSpace RectLayout::ScreenSpace(const Runtime& runtime) { return {ScreenSize(runtime), {0, 0}, Matrix2D{}}; }

// With equal anchors sizeDelta is the size itself; with anchors apart it is added to the stretched
// part: anchors 0 and 1, parent 800 and sizeDelta -20 give 780.
Vector2 RectLayout::SizeIn(const RectTransform& r, Vector2 parentSize) {
    return {(r.anchorMax.x - r.anchorMin.x) * parentSize.x + r.sizeDelta.x,
            (r.anchorMax.y - r.anchorMin.y) * parentSize.y + r.sizeDelta.y};
}

// The reference point lies between the anchors at the pivot's fraction and is measured from the
// parent's pivot. Anchors 0 and 1, pivot 0.5 and a parent 800 wide with pivot 0 give 400, plus
// anchoredPosition.x.
Vector2 RectLayout::PivotPositionIn(const RectTransform& r, Vector2 parentSize, Vector2 parentPivot) {
    const float refX = Lerp(r.anchorMin.x, r.anchorMax.x, r.pivot.x);
    const float refY = Lerp(r.anchorMin.y, r.anchorMax.y, r.pivot.y);
    return {(refX - parentPivot.x) * parentSize.x + r.anchoredPosition.x,
            (refY - parentPivot.y) * parentSize.y + r.anchoredPosition.y};
}

RectSpace RectLayout::ChildSpace(const Object& o, const RectSpace& parent) {
    if (!o.parent()) {
        // A root canvas takes its size from the Canvas and ignores its own anchors, position,
        // rotation and scale. Shifting by pivot times size puts its lower-left corner at the world
        // origin.
        if (const auto* canvas = o.GetComponent<Canvas>()) {
            const Vector2 size = canvas->size();
            const Vector2 pivot = o.rect.pivot;
            return {size, pivot, Matrix2D::TRS({pivot.x * size.x, pivot.y * size.y}, 0, {1, 1})};
        }
    }
    const RectTransform& r = o.rect;
    RectSpace s;
    s.size = SizeIn(r, parent.size);
    s.pivot = r.pivot;
    // The parent's matrix stands on the left, so a point goes through the child's transform first.
    s.world = parent.world * Matrix2D::TRS(PivotPositionIn(r, parent.size, parent.pivot), r.localRotation,
                                           {r.localScale.x, r.localScale.y});
    return s;
}

RectSpace RectLayout::SpaceOf(const Object& object) {
    // Top-down along the chain of ancestors; the chain is short, so no cache is kept.
    const Object* chain[64];
    // Takes the ancestors beyond the first 64, so hierarchies of ordinary depth need no heap
    // allocation.
    std::vector<const Object*> deep;
    int n = 0;
    for (const Object* o = &object; o; o = o->parent()) {
        if (n < 64) chain[n++] = o;
        else deep.push_back(o);
    }
    RectSpace space = ScreenSpace(object.runtime());
    // deep holds the ancestors nearest the root, so it is walked before chain, and both backwards,
    // because each step needs its parent's finished space.
    for (auto it = deep.rbegin(); it != deep.rend(); ++it) space = ChildSpace(**it, space);
    for (int i = n - 1; i >= 0; --i) space = ChildSpace(*chain[i], space);
    return space;
}

Vector2 RectLayout::Size(const Object& object) { return SpaceOf(object).size; }
Rect RectLayout::LocalRect(const Object& object) { return SpaceOf(object).localRect(); }
Matrix2D RectLayout::WorldMatrix(const Object& object) { return SpaceOf(object).world; }

// Under rotation any corner can be the outermost, so all four are compared; the upright box may
// then be larger than the rectangle itself.
Rect RectLayout::Bounds(const Matrix2D& m, const Rect& r) {
    const Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                          m.Apply({r.x + r.width, r.y + r.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect RectLayout::WorldRect(const Object& object) {
    const RectSpace s = SpaceOf(object);
    return Bounds(s.world, s.localRect());
}

Vector2 RectLayout::WorldCenter(const Object& object) {
    const RectSpace s = SpaceOf(object);
    return s.world.Apply(s.localRect().center());
}

Vector2 RectLayout::WorldPosition(const Object& object) { return SpaceOf(object).world.Apply({0, 0}); }

Vector2 RectLayout::ScreenToLocal(const Object& object, Vector2 p) { return SpaceOf(object).world.Inverse().Apply(p); }

bool RectLayout::ContainsScreenPoint(const Object& object, Vector2 p) {
    const RectSpace s = SpaceOf(object);
    // Testing in local space stays exact for a rotated object, where the box from WorldRect would
    // also accept points beside it.
    return s.localRect().Contains(s.world.Inverse().Apply(p));
}

Vector2 RectLayout::ParentSizeAndPivot(const Object& object, Vector2& parentPivot) {
    if (const Object* p = object.parent()) {
        const RectSpace s = SpaceOf(*p);
        parentPivot = s.pivot;
        return s.size;
    }
    // A root is measured against the same size and pivot that ScreenSpace starts from.
    parentPivot = {0, 0};
    return ScreenSize(object.runtime());
}

Vector3 RectLayout::LocalPosition(const Object& object) {
    Vector2 parentPivot;
    const Vector2 parentSize = ParentSizeAndPivot(object, parentPivot);
    const Vector2 p = PivotPositionIn(object.rect, parentSize, parentPivot);
    return {p.x, p.y, 0};
}

// Position and anchoredPosition differ by an offset that depends on anchors, pivots and parent
// size, so adding the difference is enough: from 30 to 50 adds 20. The z value is ignored.
void RectLayout::SetLocalPosition(Object& object, Vector3 position) {
    const Vector3 current = LocalPosition(object);
    object.rect.anchoredPosition.x += position.x - current.x;
    object.rect.anchoredPosition.y += position.y - current.y;
}

void RectLayout::SetLocalX(Object& object, float x) {
    Vector3 p = LocalPosition(object);
    p.x = x;
    SetLocalPosition(object, p);
}

// Solves SizeIn for sizeDelta: 780 wanted in a parent of 800 with anchors 0 and 1 gives -20. The
// pivot's position does not depend on sizeDelta, so the object grows or shrinks around its pivot.
void RectLayout::SetSize(Object& object, Vector2 size) {
    Vector2 parentPivot;
    const Vector2 parentSize = ParentSizeAndPivot(object, parentPivot);
    const RectTransform& r = object.rect;
    object.rect.sizeDelta = {size.x - (r.anchorMax.x - r.anchorMin.x) * parentSize.x,
                             size.y - (r.anchorMax.y - r.anchorMin.y) * parentSize.y};
}

}  // namespace Engine
