/*
 * Sets sizeDelta on the fitted axes from the content's measured size, leaving the anchors and any
 * unconstrained axis as they are.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Object.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

void ContentSizeFitter::Fit(Vector2 parentSize) {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
    RectTransform& r = object().rect;
    const Vector2 current = RectLayout::SizeIn(r, parentSize);
    const Vector2 preferred = LayoutUtility::PreferredSize(object(), current);
    const Vector2 min = LayoutUtility::MinSize(object());
    auto wanted = [&](FitMode m, float pref, float mn) { return m == FitMode::MinSize ? mn : pref; };
    // sizeDelta is what the size adds to the anchor span: with anchors 0 to 1 in a parent 400
    // wide, a preferred width of 300 gives 300 - 400 = -100.
    if (horizontalFit != FitMode::Unconstrained)
        r.sizeDelta.x = wanted(horizontalFit, preferred.x, min.x) - (r.anchorMax.x - r.anchorMin.x) * parentSize.x;
    if (verticalFit != FitMode::Unconstrained)
        r.sizeDelta.y = wanted(verticalFit, preferred.y, min.y) - (r.anchorMax.y - r.anchorMin.y) * parentSize.y;
}

}  // namespace Engine
