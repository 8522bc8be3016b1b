/*
 * Builds the preset rounded-corner material, looks properties up without adding them, and makes
 * independent copies.
 */
#include "engine/media/Material.h"

namespace Engine {

std::shared_ptr<Material> Material::RoundedCorners(std::string name) {
    auto m = std::make_shared<Material>(std::move(name), kRoundedCorners);
    for (const char* corner : {kTopLeft, kTopRight, kBottomLeft, kBottomRight}) m->SetFloat(corner, 1);
    m->SetFloat(kRadius, 0.25f);
    m->SetFloat(kInvert, 0);
    return m;
}

float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

// The property map is copied by value, so a later SetFloat on either material leaves the other
// alone.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

}  // namespace Engine
