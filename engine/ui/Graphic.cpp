/*
 * Multiplies colour by tint channel by channel, applies the canvas groups' alpha to alpha alone,
 * and hashes colour and tint separately.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

float Graphic::EffectiveAlpha() const { return color.a * tint.a * CanvasGroup::GroupAlpha(object()); }

Color Graphic::DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, EffectiveAlpha()}; }

void Graphic::AddDrawState(DrawStateHash& hash) const {
    hash.Add(color);
    hash.Add(tint);
}

}  // namespace Engine
