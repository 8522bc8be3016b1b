/*
 * Answers ray and point queries by testing the world boxes of colliders one by one. Each query
 * takes its list from Candidates, which filters by enabled state and layer, so without a current
 * runtime the queries find nothing. Raycast runs RayBox on each box and keeps the nearest hit.
 */
#include "engine/media/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/Collider2D.h"

namespace Engine {

namespace {

// Entry distance of a ray into a box (slab method); false when it misses within maxT.
bool RayBox(Vector2 o, Vector2 d, const Rect& box, float maxT, float& tHit, Vector2& normal) {
    float tMin = 0, tMax = maxT;
    Vector2 n{0, 0};
    const float lo[2] = {box.x, box.y};
    const float hi[2] = {box.x + box.width, box.y + box.height};
    const float origin[2] = {o.x, o.y};
    const float dir[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A ray parallel to this axis never crosses its two sides, so it must already lie between
        // them; this also avoids dividing by zero.
        if (std::abs(dir[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / dir[axis];
        float t2 = (hi[axis] - origin[axis]) / dir[axis];
        // The normal faces against the ray: moving towards +x it enters by the low side, normal
        // -1; the swap means the reverse.
        float sign = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // Strictly greater, so a ray starting inside keeps distance 0 and a zero normal.
        if (t1 > tMin) {
            tMin = t1;
            n = axis == 0 ? Vector2{sign, 0} : Vector2{0, sign};
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    tHit = tMin;
    normal = n;
    return true;
}

}  // namespace

std::vector<Collider2D*> Physics2D::Candidates(std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    Runtime* r = Runtime::Current();
    if (!r) return out;
    for (Collider2D* c : r->FindObjectsOfType<Collider2D>(false)) {
        if (!c->enabled()) continue;
        // A layer outside 0 to 31 gives an empty bit, so its colliders are not found even with
        // kAllLayers.
        if ((Layer(c->layer()) & layerMask) == 0) continue;
        out.push_back(c);
    }
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, std::uint32_t layerMask) {
    RaycastHit2D best;
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A normalised direction makes t a distance in world units. A zero one sends both axes through
    // RayBox's parallel case.
    const Vector2 d = len > 0 ? Vector2{direction.x / len, direction.y / len} : Vector2{0, 0};
    const float maxT = distance < 0 ? 0 : distance;
    float bestT = std::numeric_limits<float>::infinity();
    for (Collider2D* c : Candidates(layerMask)) {
        float t = 0;
        Vector2 n;
        if (!RayBox(origin, d, c->WorldBounds(), maxT, t, n)) continue;
        // On equal distances the earlier candidate stays.
        if (t < bestT) {
            bestT = t;
            best.collider = c;
            best.distance = t;
            best.point = origin + d * t;
            best.normal = n;
        }
    }
    return best;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, std::uint32_t layerMask) {
    for (Collider2D* c : Candidates(layerMask))
        if (c->OverlapPoint(point)) return c;
    return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : Candidates(layerMask))
        if (c->OverlapPoint(point)) out.push_back(c);
    return out;
}

}  // namespace Engine
