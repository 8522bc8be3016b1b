#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/Material.h"

namespace Engine {
class Slider;
class Toggle;
}  // namespace Engine

namespace Larkspur {

// Sets the rounded-corner material's corners, radius and inversion from a small panel of
// toggles and a slider. Runs before the first frame; the scene binds UpdateMaterial() to the
// controls' changes.
class MaterialManager : public Engine::Component {
public:
    // Set in the scene.
    std::shared_ptr<Engine::Material> roundedSquare;
    Engine::Ref<Engine::Toggle> TopLeftToggle;
    Engine::Ref<Engine::Toggle> TopRightToggle;
    Engine::Ref<Engine::Toggle> BottomLeftToggle;
    Engine::Ref<Engine::Toggle> BottomRightToggle;
    Engine::Ref<Engine::Slider> RoundnessSlider;
    Engine::Ref<Engine::Toggle> InvertToggle;

    void OnStart() override;

    void UpdateMaterial();
};

}  // namespace Larkspur
