/*
 * Builds an object's wanted size in layers: the size passed in, replaced by what its layout group
 * or else its text asks, overridden per axis by its LayoutElement, and raised to the minimum. A
 * disabled component counts as absent. Nested groups recurse through here when they measure their
 * own children.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {
const LayoutElement* ElementOf(const Object& o) {
    const auto* le = o.GetComponent<LayoutElement>();
    return le && le->enabled() ? le : nullptr;
}
const LayoutGroup* GroupOf(const Object& o) {
    const auto* g = o.GetComponent<LayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}
}  // namespace

Vector2 LayoutUtility::PreferredSize(const Object& o, Vector2 current) {
    Vector2 wanted = current;
    if (const LayoutGroup* g = GroupOf(o)) {
        wanted = g->PreferredSize();
    } else if (const auto* t = o.GetComponent<Text>(); t && t->enabled()) {
        // The text is measured at the width passed in, so callers pass the width they mean to
        // give.
        wanted = t->PreferredSize(current.x);
    }
    const Vector2 min = MinSize(o);
    if (const LayoutElement* le = ElementOf(o)) {
        // Zero counts as set. Overriding the width does not measure the text again, so its height
        // still belongs to current.x.
        if (le->preferredWidth >= 0) wanted.x = le->preferredWidth;
        if (le->preferredHeight >= 0) wanted.y = le->preferredHeight;
    }
    // A preferred width of 50 with a minimum of 80 gives 80.
    return {std::max(wanted.x, min.x), std::max(wanted.y, min.y)};
}

Vector2 LayoutUtility::MinSize(const Object& o) {
    Vector2 min{0, 0};
    if (const LayoutElement* le = ElementOf(o)) {
        if (le->minWidth >= 0) min.x = le->minWidth;
        if (le->minHeight >= 0) min.y = le->minHeight;
    }
    return min;
}

Vector2 LayoutUtility::FlexibleSize(const Object& o) {
    Vector2 flex{0, 0};
    if (const LayoutElement* le = ElementOf(o)) {
        if (le->flexibleWidth >= 0) flex.x = le->flexibleWidth;
        if (le->flexibleHeight >= 0) flex.y = le->flexibleHeight;
    }
    return flex;
}

}  // namespace Engine
