#pragma once
#include "engine/core/Math.h"

namespace Engine {

// The layout data every UI object carries. Anchors and pivot are fractions of the parent's
// and the object's own rectangle; the anchored position is the pivot's offset from the anchor
// point; the size delta is the size beyond the anchors' span. engine/ui turns this into world
// rectangles.
struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees about the axis out of the screen

    // Stretch over the whole parent.
    void Fill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }
};

}  // namespace Engine
