#pragma once
#include <string>

#include "engine/core/Math.h"

namespace Engine {

// A picture an image can show: a region of a texture file, or an emoji drawn with the colour
// emoji font. Shared between the images that show it.
struct Sprite {
    std::string name;
    std::string texturePath;  // empty when the sprite is an emoji
    std::string emoji;        // UTF-8 text of the emoji, empty for a texture sprite
    Rect rect{0, 0, 0, 0};    // region of the texture in pixels; empty means the whole texture
};

}  // namespace Engine
