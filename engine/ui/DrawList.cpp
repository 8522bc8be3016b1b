/*
 * Sorts components into drawable kinds by their dynamic class and mixes the final colour of a
 * graphic.
 */
#include "engine/ui/DrawList.h"

#include <typeinfo>
#include <unordered_map>

namespace Engine {

std::uint8_t DrawKind::Of(const Component& c) {
    // One cache per thread, so lookups need no lock.
    static thread_local std::unordered_map<const void*, std::uint8_t> kinds;
    auto [it, added] = kinds.try_emplace(&typeid(c), std::uint8_t{0});
    if (added) {
        auto* p = const_cast<Component*>(&c);
        std::uint8_t k = 0;
        // The casts accept derived classes too, and the bits add up when several match.
        if (dynamic_cast<Image*>(p)) k |= kImage;
        if (dynamic_cast<Text*>(p)) k |= kText;
        if (dynamic_cast<RawImage*>(p)) k |= kRaw;
        if (dynamic_cast<ParticleSystem*>(p)) k |= kParticles;
        if (dynamic_cast<SpriteRenderer*>(p)) k |= kSprite;
        if (dynamic_cast<InputField*>(p)) k |= kInput;
        it->second = k;
    }
    return it->second;
}

Color DrawColor(const Graphic& g, const UIElement& e) {
    // Group alpha scales only the opacity: alpha 0.8, tint 0.5 and group 0.5 give 0.2.
    return {g.color.r * g.tint.r, g.color.g * g.tint.g, g.color.b * g.tint.b, g.color.a * g.tint.a * e.groupAlpha};
}

}  // namespace Engine
