#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Larkspur::Profiles {

// The chart list's tiles, on the list's grid: large while the app is locked, for a child picking
// her own chart (big, easy targets, two to a line on a phone), the usual size for the parent.
// As many columns as the list's width holds.
class ChartTileSize : public Engine::Component {
public:
    static constexpr Engine::Vector2 kParentTile{112, 128};
    static constexpr Engine::Vector2 kChildTile{156, 176};
    // A child's tile is never smaller than this, so a narrow phone still has two to a line.
    static constexpr float kChildTileNarrowest = 136;

    void OnEnable() override;
    void OnDisable() override;
    // The list is this wide: the grid's cell and columns for it, as the lock stands now.
    void Fit(float width);
    bool large() const { return large_; }

private:
    float width_ = 0;
    bool large_ = false;
    Engine::Subscription lock_;
};

}  // namespace Larkspur::Profiles
