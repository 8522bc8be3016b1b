#pragma once
#include "engine/core/Math.h"

namespace Larkspur {

// Text on a colour the family chose (a task's, a chart's) stays readable: on a dark colour the
// text is light; on a light one it is dark; a colour in between, on which neither reaches 4.5:1,
// is lightened just enough for the dark text.
class ReadableText {
public:
    static constexpr float kContrast = 4.5f;

    struct Pair {
        Engine::Color background;
        Engine::Color text;
    };
    // dark and light are the two text colours to choose from (opaque).
    static Pair On(Engine::Color background, Engine::Color dark, Engine::Color light);
    static float Luminance(Engine::Color c);
    static float Contrast(Engine::Color a, Engine::Color b);
};

}  // namespace Larkspur
