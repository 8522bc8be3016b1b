#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Material.h"

namespace Larkspur {

// One square tile of a grid laid out on whole-number positions. Before its first frame it
// looks at its eight neighbours and rounds its own corners so that a group of tiles reads as
// one shape: an occupied tile rounds the corners where it has no neighbour on either side, an
// empty tile draws the inverted (filleted) form in the inner corners of the shape around it.
// The corners are worked out once.
class TileManager : public Engine::Component {
public:
    // The neighbours in the order they are probed, as offsets from the tile.
    enum Neighbour { Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft };
    static constexpr std::array<Engine::Vector2, 8> kNeighbourOffsets{
        {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
    static constexpr float kProbeLength = 0.1f;

    // Set in the scene.
    bool isActive = true;  // the tile is occupied
    Engine::Color activeColor = Engine::Color::White();
    Engine::Color inactiveColor = Engine::Color::White();  // kept for the scene; nothing reads it

    // This tile's own copy of the material, and the material all tiles share.
    std::shared_ptr<Engine::Material> thisMaterial;
    std::shared_ptr<Engine::Material> allMaterial;
    static float Radius;

    // The physics layers that count as tiles (set in the scene).
    std::uint32_t collisionMask = 0;

    void OnCreate() override;
    void OnStart() override;

    // Whether a tile is present at the offset from this one.
    bool Probe(Engine::Vector2 offset) const;

private:
    void RoundOccupied(const std::array<bool, 8>& present);
    void RoundEmpty(const std::array<bool, 8>& present);
};

}  // namespace Larkspur
