#include "engine/media/SpriteRenderer.h"

namespace Engine {

std::shared_ptr<Material> SpriteRenderer::material() {
    // A copy made earlier but since replaced by another shared material is not ours any more.
    if (!ownMaterial_ || ownMaterial_ != sharedMaterial) {
        ownMaterial_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>("Default", "Sprite");
        sharedMaterial = ownMaterial_;
    }
    return ownMaterial_;
}

}  // namespace Engine
