#pragma once
#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Places the children in cells of one size, row by row from the upper left. The number of
// columns is fixed, follows from a fixed number of rows, or (flexible) is as many as fit the
// width. The child alignment places the block of cells in the room.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Cells left empty before the first child and after the last: a list that builds only the
    // items in view keeps the places (and the size) of those it holds but has not built.
    int leadingCells = 0;
    int trailingCells = 0;

    void ApplyLayout(Vector2 size) override;
    Vector2 PreferredSize() const override;
    // Columns for this many children in a group of this width.
    int ColumnCount(int childCount, float width) const;
};

}  // namespace Engine
