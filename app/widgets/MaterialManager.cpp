/*
 * Copies the state of the controls into the material, once at start and again on every
 * UpdateMaterial(). Each pass writes all properties whose control is present, so it needn't know
 * which one changed.
 */
#include "app/widgets/MaterialManager.h"

#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace Larkspur {

using Engine::Material;

namespace {
// A control that is missing leaves its property as it is.
void SetFlag(Material& m, const char* property, const Engine::Ref<Engine::Toggle>& toggle) {
    // The on/off state is stored as a float, 1 for on and 0 for off.
    if (auto* t = toggle.get()) m.SetFloat(property, t->isOn() ? 1.0f : 0.0f);
}
}  // namespace

void MaterialManager::OnStart() { UpdateMaterial(); }

void MaterialManager::UpdateMaterial() {
    if (!roundedSquare) {
        Engine::Log::Warning(object().name + " has no material to update");
        return;
    }
    // The material is held by shared pointer, so these writes reach every other holder of it.
    Material& m = *roundedSquare;
    SetFlag(m, Material::kTopLeft, TopLeftToggle);
    SetFlag(m, Material::kTopRight, TopRightToggle);
    SetFlag(m, Material::kBottomRight, BottomRightToggle);
    SetFlag(m, Material::kBottomLeft, BottomLeftToggle);
    if (auto* s = RoundnessSlider.get()) m.SetFloat(Material::kRadius, s->value());
    SetFlag(m, Material::kInvert, InvertToggle);
}

}  // namespace Larkspur
