#pragma once
#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Stacks the children along one axis with spacing. Controlling a child's size sets it from
// the child's preferred size (LayoutElement, its own layout or text, else its current size),
// shrinking towards the minimum sizes when the room is short and growing flexible children
// into spare room; force-expand makes every child flexible (without size control it spreads
// the children's slots instead). Across the axis a controlled child takes its preferred size
// (or the whole room when expanded). The child alignment places the run when it does not fill
// the room. Defaults: sizes not controlled, nothing expanded, so children keep their sizes.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void ApplyLayout(Vector2 size) override;
    Vector2 PreferredSize() const override;

private:
    Vector2 CrossProbe(Vector2 current, float availCross, bool controlCross) const;

public:
protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

}  // namespace Engine
