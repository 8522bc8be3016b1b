/*
 * Lays children in a run along a main axis, with one code path for rows and columns: vertical_
 * decides which component of each vector is main and which is cross. ApplyLayout measures all
 * children first, then shares out spare or missing room, then places them, because each share
 * depends on the totals. PreferredSize measures with the same CrossProbe but does no sharing.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

namespace {
float Axis(Vector2 v, bool y) { return y ? v.y : v.x; }
}  // namespace

// A child whose cross size the group sets is asked what it wants as if it had the whole cross
// size: a text in a column wraps at the column's width, not at whatever width it had before.
Vector2 HorizontalOrVerticalLayoutGroup::CrossProbe(Vector2 current, float availCross, bool controlCross) const {
    // Without cross room the probe would offer a text a zero or negative width, so the current
    // size is used.
    if (!controlCross || availCross <= 0) return current;
    return vertical_ ? Vector2{availCross, current.y} : Vector2{current.x, availCross};
}

namespace {}  // namespace

void HorizontalOrVerticalLayoutGroup::ApplyLayout(Vector2 size) {
    const std::vector<Object*> children = LayoutChildren();
    if (children.empty()) return;
    const bool v = vertical_;
    const bool controlMain = v ? childControlHeight : childControlWidth;
    const bool controlCross = v ? childControlWidth : childControlHeight;
    const bool expandMain = v ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = v ? childForceExpandWidth : childForceExpandHeight;
    const float availMain = Axis(size, v) - (v ? padding.vertical() : padding.horizontal());
    const float availCross = Axis(size, !v) - (v ? padding.horizontal() : padding.vertical());
    const size_t n = children.size();

    // main is the child's size along the run, slot the stretch of the run it occupies. They differ
    // only when spare room is spread among children the group may not resize.
    struct Item {
        Vector2 current, preferred, min, flexible;
        float main = 0, slot = 0, cross = 0;
    };
    std::vector<Item> items(n);
    float sumBase = 0, sumMin = 0, sumFlex = 0;
    for (size_t i = 0; i < n; ++i) {
        Item& it = items[i];
        it.current = RectLayout::SizeIn(children[i]->rect, size);
        it.preferred = LayoutUtility::PreferredSize(*children[i], CrossProbe(it.current, availCross, controlCross));
        it.min = LayoutUtility::MinSize(*children[i]);
        it.flexible = LayoutUtility::FlexibleSize(*children[i]);
        it.main = controlMain ? Axis(it.preferred, v) : Axis(it.current, v);
        // Without size control a child's own flexible value is ignored, so force-expand gives
        // equal shares.
        float flex = controlMain ? Axis(it.flexible, v) : 0;
        if (expandMain) flex = std::max(flex, 1.0f);
        it.flexible = v ? Vector2{it.flexible.x, flex} : Vector2{flex, it.flexible.y};
        sumBase += it.main;
        sumMin += Axis(it.min, v);
        sumFlex += flex;
    }
    // The early return for an empty list keeps the unsigned n - 1 from wrapping.
    const float gaps = spacing * static_cast<float>(n - 1);
    const float extra = availMain - gaps - sumBase;
    for (Item& it : items) {
        it.slot = it.main;
        const float flex = Axis(it.flexible, v);
        if (extra > 0 && sumFlex > 0) {
            // Spare room is split by flex: 60 spare over flexes 1 and 2 adds 20 and 40.
            it.slot = it.main + extra * flex / sumFlex;
            if (controlMain) it.main = it.slot;
        } else if (extra < 0 && controlMain && sumBase > sumMin) {
            // Each child gives up the same fraction of its distance to the minimum. Two children
            // of 100 with minimum 50 in a room of 150 without gaps: t = (150 - 100) / (200 - 100)
            // = 0.5, so each gets 75. Below the summed minimums t stays 0 and the run overflows.
            const float t = std::clamp((availMain - gaps - sumMin) / (sumBase - sumMin), 0.0f, 1.0f);
            it.main = Lerp(Axis(it.min, v), it.main, t);
            it.slot = it.main;
        }
        if (controlCross) {
            const float pref = Axis(it.preferred, !v), mn = Axis(it.min, !v);
            // The minimum wins over the room here, so a child may stick out across the axis.
            it.cross = expandCross || Axis(it.flexible, !v) > 0 ? std::max(availCross, mn)
                                                                : std::max(mn, std::min(availCross, pref));
        } else {
            it.cross = Axis(it.current, !v);
        }
    }
    float used = gaps;
    for (const Item& it : items) used += it.slot;
    const float alignMain = v ? AnchorFractionFromTop(childAlignment) : AnchorFractionX(childAlignment);
    const float alignCross = v ? AnchorFractionX(childAlignment) : AnchorFractionFromTop(childAlignment);
    // A run longer than the room starts at the padding edge and spills past the end, whatever the
    // alignment.
    float pos = (v ? padding.top : padding.left) + std::max(0.0f, availMain - used) * alignMain;
    const float crossStart = v ? padding.left : padding.top;
    for (size_t i = 0; i < n; ++i) {
        const Item& it = items[i];
        // A child smaller than its slot is aligned inside it by the same fraction as the run.
        const float inSlot = pos + (it.slot - it.main) * alignMain;
        const float cross = crossStart + (availCross - it.cross) * alignCross;
        if (v) PlaceChild(*children[i], cross, inSlot, {it.cross, it.main});
        else PlaceChild(*children[i], inSlot, cross, {it.main, it.cross});
        pos += it.slot + spacing;
    }
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    const std::vector<Object*> children = LayoutChildren();
    const bool v = vertical_;
    const bool controlMain = v ? childControlHeight : childControlWidth;
    const bool controlCross = v ? childControlWidth : childControlHeight;
    const Vector2 own = RectLayout::Size(object());
    // Wrapping is judged at the group's present cross size, so the answer can change once the
    // group is resized.
    const float availCross = Axis(own, !v) - (v ? padding.horizontal() : padding.vertical());
    float main = 0, cross = 0;
    for (Object* c : children) {
        const Vector2 current = RectLayout::SizeIn(c->rect, own);
        const Vector2 preferred = LayoutUtility::PreferredSize(*c, CrossProbe(current, availCross, controlCross));
        main += Axis(controlMain ? preferred : current, v);
        cross = std::max(cross, Axis(controlCross ? preferred : current, !v));
    }
    if (!children.empty()) main += spacing * static_cast<float>(children.size() - 1);
    main += v ? padding.vertical() : padding.horizontal();
    cross += v ? padding.horizontal() : padding.vertical();
    return v ? Vector2{cross, main} : Vector2{main, cross};
}

}  // namespace Engine
