#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/RaycastHit2D.h"

namespace Engine {

class Collider2D;
class Runtime;

// 2D queries against the colliders of the current runtime (enabled, on active objects).
// World space: an object's position is its pivot's offset from its root's pivot, composed
// through the parents' scale and rotation (RectGeometry::WorldPosition); units are those of
// the anchored positions, so tiles placed one unit apart are one unit apart here. A layer
// mask has bit n set for layer n.
class Physics2D {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr std::uint32_t Layer(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

    // The nearest collider on the ray within distance. A ray that starts inside a collider
    // hits it at distance 0. The direction need not be normalised; a zero direction finds
    // only colliders holding the origin.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                std::uint32_t layerMask = kAllLayers);
    // The first collider (in creation order) holding the point.
    static Collider2D* OverlapPoint(Vector2 point, std::uint32_t layerMask = kAllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, std::uint32_t layerMask = kAllLayers);

private:
    static std::vector<Collider2D*> Candidates(std::uint32_t layerMask);
};

}  // namespace Engine
