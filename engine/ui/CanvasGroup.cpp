/*
 * Answers the three group questions with one walk from the object up through its parents, folding
 * in each enabled group. With no group the results are 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Object.h"

namespace Engine {

namespace {
template <typename F>
void ForEachGroup(const Object& object, F&& f) {
    for (const Object* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            f(*g);
            // Tested after all groups on this object have been applied, so its siblings here still
            // count; a disabled group never ends the walk.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::GroupAlpha(const Object& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const Object& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::GroupsBlockRaycasts(const Object& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace Engine
