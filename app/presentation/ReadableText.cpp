#include "app/presentation/ReadableText.h"

#include <algorithm>
#include <cmath>

namespace Larkspur {

namespace {
float Channel(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
Engine::Color Towards(Engine::Color c, Engine::Color to, float t) {
    return {Engine::Lerp(c.r, to.r, t), Engine::Lerp(c.g, to.g, t), Engine::Lerp(c.b, to.b, t), c.a};
}
}  // namespace

float ReadableText::Luminance(Engine::Color c) {
    return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}

float ReadableText::Contrast(Engine::Color a, Engine::Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ReadableText::Pair ReadableText::On(Engine::Color background, Engine::Color dark, Engine::Color light) {
    if (Contrast(background, dark) >= kContrast) return {background, dark};
    if (Contrast(background, light) >= kContrast) return {background, light};
    // Neither: towards the light text colour until the dark one reads (in small steps, so the
    // colour stays as near the chosen one as it can).
    for (int i = 1; i <= 20; ++i) {
        const Engine::Color lighter = Towards(background, light, static_cast<float>(i) / 20.0f);
        if (Contrast(lighter, dark) >= kContrast) return {lighter, dark};
    }
    return {light, dark};
}

}  // namespace Larkspur
