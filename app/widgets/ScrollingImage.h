#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class RawImage;
}

namespace Larkspur::Utility {

// Drifts a repeating texture: moves its raw image's texture rectangle every frame.
class ScrollingImage : public Engine::Component {
public:
    // Texture units per second, set in the scene.
    Engine::Vector2 scrollSpeed{0.5f, 0.5f};
    // Found on the own object before the first frame.
    Engine::Ref<Engine::RawImage> scrollImage;

    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace Larkspur::Utility
