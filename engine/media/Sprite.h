#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

// A picture an image or a sprite renderer can show: a region of a texture file, or an emoji
// drawn with the colour emoji font. Shared between everything that shows it.
struct Sprite {
    std::string name;
    std::string texturePath;    // empty when the sprite is an emoji
    std::string emoji;          // UTF-8 text of the emoji, empty for a texture sprite
    Rect rect{0, 0, 0, 0};      // region of the texture in pixels; empty means the whole texture
    Vector2 pivot{0.5f, 0.5f};  // fraction of the rect the sprite is placed by
    float pixelsPerUnit = 100;  // texture pixels per world unit, for sprite renderers

    bool isEmoji() const { return !emoji.empty(); }

    static std::shared_ptr<Sprite> FromEmoji(std::string name, std::string emojiText) {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->emoji = std::move(emojiText);
        return s;
    }
    static std::shared_ptr<Sprite> FromTexture(std::string name, std::string path, Rect pixels = {},
                                               Vector2 pivot = {0.5f, 0.5f}) {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->texturePath = std::move(path);
        s->rect = pixels;
        s->pivot = pivot;
        return s;
    }
};

}  // namespace Engine
