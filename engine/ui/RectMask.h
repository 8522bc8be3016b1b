#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Clips the descendants of its object to the object's rectangle, for drawing and for hit
// testing (the viewport of a scroll view). The renderer reads the clip from the UI frame.
class RectMask : public Component {};

}  // namespace Engine
