#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Larkspur::Utility {

// Sweeps the start colour of the particle system on its object around the colour wheel, so a
// trail comes out in bands of colour. The alpha is left as it is: whoever fades the system
// keeps doing so.
class ParticleRainbow : public Engine::Component {
public:
    float cyclesPerSecond = 1.5f;
    float saturation = 0.75f;  // below 1 the bands stay soft on light paper
    float value = 1.0f;
    float hue = 0;  // where the sweep is, 0..1 from red

    // The colour of a hue (0..1 from red through yellow, green and blue) at this saturation and value.
    static Engine::Color ColourOf(float hue, float saturation, float value);

    void OnEnable() override;
    void OnUpdate() override;

private:
    void Apply();
};

}  // namespace Larkspur::Utility
