/*
 * Turns a number of cells and a width into a column count, then derives rows, block size and cell
 * positions from it. ApplyLayout and PreferredSize share ColumnCount, and both count leading and
 * trailing empty cells as if they held children. The two can still differ in flexible mode, where
 * the preferred width aims at a square block and ignores the present width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

int GridLayoutGroup::ColumnCount(int n, float width) const {
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount: return count;
        // Rounds up so that no child is left over: 7 children in 3 rows need (7 + 2) / 3 = 3
        // columns.
        case Constraint::FixedRowCount: return std::max(1, (n + count - 1) / count);
        case Constraint::Flexible: break;
    }
    // A row has one gap fewer than cells, so one spacing is added before dividing: unpadded width
    // 320, cells 100, spacing 10 give 330 / 110 = 3.
    const float room = width - padding.horizontal() + spacing.x;
    const float step = cellSize.x + spacing.x;
    // The small addend keeps float rounding just below a whole number from costing a column.
    return step > 0 ? std::max(1, static_cast<int>(std::floor(room / step + 1e-4f))) : 1;
}

void GridLayoutGroup::ApplyLayout(Vector2 size) {
    const std::vector<Object*> children = LayoutChildren();
    const int built = static_cast<int>(children.size());
    if (built == 0) return;
    const int lead = std::max(0, leadingCells);
    const int n = built + lead + std::max(0, trailingCells);
    const int cols = ColumnCount(n, size.x);
    const int usedCols = std::min(cols, n);
    const int rows = (n + cols - 1) / cols;
    const float needW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float needH = rows * cellSize.y + (rows - 1) * spacing.y;
    const float x0 = padding.left + (size.x - padding.horizontal() - needW) * AnchorFractionX(childAlignment);
    const float y0 = padding.top + (size.y - padding.vertical() - needH) * AnchorFractionFromTop(childAlignment);
    for (int c = 0; c < built; ++c) {
        const int i = lead + c;
        const int col = i % cols, row = i / cols;
        PlaceChild(*children[static_cast<size_t>(c)], x0 + col * (cellSize.x + spacing.x),
                   y0 + row * (cellSize.y + spacing.y), cellSize);
    }
}

Vector2 GridLayoutGroup::PreferredSize() const {
    const int built = static_cast<int>(LayoutChildren().size());
    // With no built children the empty cells count for nothing: the group asks for one cell's
    // width and only its padding in height.
    const int n = built == 0 ? 0 : built + std::max(0, leadingCells) + std::max(0, trailingCells);
    int cols;
    if (constraint == Constraint::Flexible)
        cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    else cols = ColumnCount(n, 0);
    // The height follows from the columns that fit the current width when they are flexible.
    const int heightCols = constraint == Constraint::Flexible ? ColumnCount(n, RectLayout::Size(object()).x) : cols;
    const int usedCols = std::max(1, std::min(cols, n));
    const int rows = n == 0 ? 0 : (n + heightCols - 1) / heightCols;
    const float w = padding.horizontal() + usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float h = padding.vertical() + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0);
    return {w, h};
}

}  // namespace Engine
