#pragma once
#include "engine/core/Math.h"

namespace Engine {

class Object;

// The sizes an object asks of a layout: its LayoutElement's values where set, otherwise what
// its own layout group or text wants, otherwise its current size (so code-built elements keep
// the size they were given). Minimum sizes fall back to 0, flexible ones to 0.
class LayoutUtility {
public:
    static Vector2 PreferredSize(const Object& object, Vector2 currentSize);
    static Vector2 MinSize(const Object& object);
    static Vector2 FlexibleSize(const Object& object);
};

}  // namespace Engine
