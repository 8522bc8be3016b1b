#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Utf8.h"

namespace Engine {

std::function<Vector2(const Text&, float)> Text::measurer;

Vector2 Text::PreferredSize(float maxWidth) const {
    if (measurer) return measurer(*this, maxWidth);
    // Estimate: an average glyph is about half the font size wide, a line 1.2 font sizes high.
    const float glyph = fontSize * 0.5f;
    const float lineHeight = fontSize * 1.2f;
    float widest = 0;
    int lines = 0;
    for (const std::string& line : Utf8::SplitLines(text)) {
        const float w = static_cast<float>(Utf8::CountCodePoints(line)) * glyph;
        if (wrapping && maxWidth > 0 && w > maxWidth) {
            lines += static_cast<int>(std::ceil(w / maxWidth));
            widest = maxWidth;
        } else {
            lines += 1;
            widest = std::max(widest, w);
        }
    }
    return {widest, static_cast<float>(lines) * lineHeight};
}

}  // namespace Engine
