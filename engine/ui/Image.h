#pragma once
#include <memory>

#include "engine/media/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Material;

// A coloured rectangle, optionally showing a sprite, optionally drawn with a material (the
// rounded-corner one). Filled images show only fillAmount of themselves.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Material> material;
    Type type = Type::Simple;
    float fillAmount = 1;
    bool preserveAspect = false;
    void AddDrawState(DrawStateHash& hash) const override;
};

}  // namespace Engine
