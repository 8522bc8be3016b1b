/*
 * Hashes sprite and material by address, and the material's float values too, so changing a float
 * in place alters the hash although the pointer stays.
 */
#include "engine/ui/Image.h"

#include "engine/media/Material.h"

namespace Engine {

void Image::AddDrawState(DrawStateHash& hash) const {
    Graphic::AddDrawState(hash);
    hash.Add(static_cast<const void*>(sprite.get()));
    hash.Add(static_cast<const void*>(material.get()));
    if (material)
        for (const auto& [name, value] : material->floats()) hash.Add(value);
    hash.Add(static_cast<std::uint64_t>(type));
    hash.Add(fillAmount);
    hash.Add(preserveAspect);
}

}  // namespace Engine
