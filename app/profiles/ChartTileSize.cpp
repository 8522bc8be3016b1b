/*
 * Fits the grid's cell size and column count to the list's width and the parent lock. Fit keeps
 * the last width, so that a lock change, heard between OnEnable and OnDisable, can fit the tiles
 * again without the list passing its width anew.
 */
#include "app/profiles/ChartTileSize.h"

#include <algorithm>

#include "app/login/ParentLock.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/GridLayoutGroup.h"

namespace Larkspur::Profiles {

void ChartTileSize::OnEnable() {
    if (auto* lock = Login::ParentLock::Of(runtime()))
        lock_ = lock->OnLockChanged.SubscribeScoped([this](bool) { Fit(width_); });
    Fit(width_);
}

void ChartTileSize::OnDisable() { lock_.Reset(); }

void ChartTileSize::Fit(float width) {
    width_ = width;
    auto* grid = GetComponent<Engine::GridLayoutGroup>();
    if (!grid) return;
    const auto* lock = Login::ParentLock::Of(runtime());
    large_ = lock && lock->locked();
    Engine::Vector2 cell = large_ ? kChildTile : kParentTile;
    const float gap = grid->spacing.x;
    // With a gap of 12 and a width of 300, two large tiles need 324, so each narrows to 144 and
    // two columns fit; at 280 the floor of 136 leaves room for one.
    if (large_ && width > 0 && 2 * cell.x + gap > width) {
        // Two to a line as long as they stay large, the height in the same proportion.
        const float narrower = std::max(kChildTileNarrowest, (width - gap) / 2);
        cell = {narrower, narrower * kChildTile.y / kChildTile.x};
    }
    const int columns = width > 0 ? std::max(1, static_cast<int>((width + gap) / (cell.x + gap)))
                                  : grid->constraintCount;
    if (grid->cellSize.x == cell.x && grid->cellSize.y == cell.y && grid->constraintCount == columns) return;
    grid->cellSize = cell;
    grid->constraintCount = columns;
    runtime().NoteStructureChanged();
    runtime().RequestFrame();
}

}  // namespace Larkspur::Profiles
