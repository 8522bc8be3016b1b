/*
 * OnCreate enables the collider on occupied tiles only; OnStart then casts a short ray at each
 * neighbour position and turns the eight answers into four corner values on the tile's own
 * material. The probes see nothing but colliders, so these must be set before OnStart runs. Later
 * changes to isActive do not update the corners.
 */
#include "app/widgets/TileManager.h"

#include "engine/core/Object.h"
#include "engine/media/Collider2D.h"
#include "engine/media/Physics2D.h"
#include "engine/media/RectGeometry.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/store/Log.h"

namespace Larkspur {

using Engine::Material;

float TileManager::Radius = 0.25f;

namespace {
float Flag(bool on) { return on ? 1.0f : 0.0f; }
}  // namespace

void TileManager::OnCreate() {
    if (auto* renderer = GetComponent<Engine::SpriteRenderer>()) {
        renderer->SetEnabled(true);
        // Empty tiles get this colour too, as their fillets belong to the shape around them.
        renderer->color = activeColor;
    }
    // Only occupied tiles can be found by their neighbours' probes.
    if (auto* collider = GetComponent<Engine::Collider2D>()) collider->SetEnabled(isActive);
}

void TileManager::OnStart() {
    auto* renderer = GetComponent<Engine::SpriteRenderer>();
    if (!renderer || !renderer->sharedMaterial) {
        Engine::Log::Warning(object().name + " has no sprite renderer with a material: its corners stay as they are");
        return;
    }
    allMaterial = renderer->sharedMaterial;
    allMaterial->SetFloat(Material::kRadius, Radius);
    // The radius goes to the shared material, the corner values only to this tile's copy, so tiles
    // do not overwrite each other's corners.
    thisMaterial = renderer->material();

    std::array<bool, 8> present{};
    // The index is the Neighbour value, so kNeighbourOffsets must keep the order of the enum.
    for (size_t i = 0; i < kNeighbourOffsets.size(); ++i) present[i] = Probe(kNeighbourOffsets[i]);
    if (isActive) RoundOccupied(present);
    else RoundEmpty(present);
}

bool TileManager::Probe(Engine::Vector2 offset) const {
    // A tile at (3, 2) probing TopRight starts at (4, 3) and reaches up to 3.1, far short of the
    // next row.
    const Engine::Vector2 from = Engine::RectGeometry::WorldPosition(object()) + offset;
    return static_cast<bool>(Engine::Physics2D::Raycast(from, {0, 1}, kProbeLength, collisionMask));
}

void TileManager::RoundOccupied(const std::array<bool, 8>& n) {
    // A corner stays rounded only where neither of its two edges touches another tile.
    thisMaterial->SetFloat(Material::kInvert, 0);
    // With a neighbour only at Top, both top corners get 0 and both bottom corners 1.
    thisMaterial->SetFloat(Material::kTopRight, Flag(!(n[Top] || n[Right])));
    thisMaterial->SetFloat(Material::kBottomRight, Flag(!(n[Right] || n[Bottom])));
    thisMaterial->SetFloat(Material::kBottomLeft, Flag(!(n[Bottom] || n[Left])));
    thisMaterial->SetFloat(Material::kTopLeft, Flag(!(n[Left] || n[Top])));
}

void TileManager::RoundEmpty(const std::array<bool, 8>& n) {
    // A fillet where the shape wraps round this corner: both edges and the diagonal occupied.
    thisMaterial->SetFloat(Material::kInvert, 1);
    // With only Top, TopRight and Right occupied, this corner gets 1 and the other three 0.
    thisMaterial->SetFloat(Material::kTopRight, Flag(n[Top] && n[TopRight] && n[Right]));
    thisMaterial->SetFloat(Material::kBottomRight, Flag(n[Right] && n[BottomRight] && n[Bottom]));
    thisMaterial->SetFloat(Material::kBottomLeft, Flag(n[Bottom] && n[BottomLeft] && n[Left]));
    thisMaterial->SetFloat(Material::kTopLeft, Flag(n[Left] && n[TopLeft] && n[Top]));
}

}  // namespace Larkspur
