#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Material.h"
#include "engine/media/Sprite.h"

namespace Engine {

// Draws a sprite at its object's world position (see Physics2D for the world space), tinted
// with its colour and drawn with its material. sharedMaterial is the material as set, possibly
// shared with other renderers; material() gives this renderer its own copy the first time it
// is asked for, so that changing it leaves the others alone.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    std::shared_ptr<Material> sharedMaterial;
    int sortingOrder = 0;
    bool flipX = false, flipY = false;

    // This renderer's own material: copied from sharedMaterial on first use (and from then on
    // also its sharedMaterial). Without any material a plain one is made.
    std::shared_ptr<Material> material();
    // Whether material() has made a copy that is now in use.
    bool hasOwnMaterial() const { return ownMaterial_ != nullptr && ownMaterial_ == sharedMaterial; }

private:
    std::shared_ptr<Material> ownMaterial_;
};

}  // namespace Engine
