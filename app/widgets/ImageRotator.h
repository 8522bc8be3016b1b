#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Utility {

// Turns its object about the axis out of the screen at a steady speed, every frame.
class ImageRotator : public Engine::Component {
public:
    // Degrees per second, set in the scene.
    float rotation = 0;

    void OnUpdate() override;
    void IncreaseSpeed(float amount);
};

}  // namespace Larkspur::Utility
