#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

// A texture drawn through a texture rectangle in UV units; moving uvRect scrolls a repeating
// texture.
class RawImage : public Graphic {
public:
    std::string texture;
    Rect uvRect{0, 0, 1, 1};
    void AddDrawState(DrawStateHash& hash) const override {
        Graphic::AddDrawState(hash);
        hash.Add(std::string_view(texture));
        hash.Add(uvRect);
    }
};

}  // namespace Engine
