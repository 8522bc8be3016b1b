/*
 * Selects the children a group lays out and pins each to the group's top-left corner, overwriting
 * anchors, size and position but keeping the pivot.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Object.h"
#include "engine/ui/LayoutElement.h"

namespace Engine {

std::vector<Object*> LayoutGroup::LayoutChildren() const {
    std::vector<Object*> out;
    const Object& self = object();
    for (int i = 0; i < self.childCount(); ++i) {
        Object* c = self.child(i);
        if (!c->activeSelf() || c->isDestroyed()) continue;
        if (const auto* le = c->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
        out.push_back(c);
    }
    return out;
}

void LayoutGroup::PlaceChild(Object& child, float x, float yFromTop, Vector2 size) {
    RectTransform& r = child.rect;
    r.anchorMin = {0, 1};
    r.anchorMax = {0, 1};
    r.sizeDelta = size;
    // y grows upwards, hence the minus signs: size 100 by 40 with a centred pivot, placed at (10,
    // 20), gives (60, -40).
    r.anchoredPosition = {x + size.x * r.pivot.x, -yFromTop - size.y * (1 - r.pivot.y)};
}

}  // namespace Engine
