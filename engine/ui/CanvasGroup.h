#pragma once
#include "engine/core/Component.h"

namespace Engine {

class Object;

// Group opacity and input for an object and its descendants. The effective alpha of an element
// is the product of the alphas of the enabled groups on it and its ancestors; it is interactable
// only if none of them says otherwise, and receives hits only if every one blocks raycasts.
// A group with ignoreParentGroups stops the walk up.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float GroupAlpha(const Object& object);
    static bool GroupsAllowInteraction(const Object& object);
    static bool GroupsBlockRaycasts(const Object& object);
};

}  // namespace Engine
