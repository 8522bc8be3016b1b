#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Matrix2D.h"

namespace Web {

// The page's drawing calls (web/page/draw.js), in the engine's screen space: logical units,
// origin bottom-left, y up. The page maps that space onto its canvas at the device's pixel
// ratio. Shapes and texts are given in an object's pivot-relative coordinates under the
// transform last set.
class Canvas2D {
public:
    // Starts a frame of a logical screen of this size on the app's background colour.
    static void BeginFrame(Engine::Vector2 screen, Engine::Color background);
    static void EndFrame();
    static void SetTransform(const Engine::Matrix2D& world);
    // Clips to a screen rectangle, or not at all.
    static void Clip(const Engine::Rect& clip);
    static void NoClip();
    // A rectangle, rounded at the flagged corners (1 top-left, 2 top-right, 4 bottom-left,
    // 8 bottom-right) with this radius; inverted, only the corners' fillets.
    static void Shape(const Engine::Rect& r, float radius, int corners, bool invert, Engine::Color c);
    // One line of text with its left end at x and the top of its line at top (y up); face as in
    // CanvasText::Face.
    static void Text(int face, float size, const std::string& text, float x, float top, float lineHeight,
                     Engine::Color c);
    // An emoji fitted into the rectangle; tinted, its shading in the given colour.
    static void Emoji(const std::string& emoji, const Engine::Rect& r, Engine::Color c, bool tint);
    // The repeating pattern through a texture rectangle.
    static void Pattern(const Engine::Rect& r, const Engine::Rect& uv, Engine::Color c);
    // Sparkles: centres (screen space), half sizes and colours, 7 floats each.
    static void Particles(const float* data, int count);

    // Text metrics from the page: the width of a line, and the line height of a face at a size.
    static float MeasureWidth(int face, float size, const std::string& text);
    static float LineHeight(int face, float size);
};

}  // namespace Web
