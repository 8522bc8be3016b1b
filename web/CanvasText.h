#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Matrix2D.h"

namespace Engine {
class Text;
}

namespace Web {

// Lays out texts with the page's own font metrics (the canvas's measureText), so the sizes the
// engine's layout asks for (Engine::Text::measurer) are the sizes the canvas draws: lines
// wrapped at word boundaries, a word too long for its line broken between characters, aligned in
// the text's rectangle. Emoji come from the device's emoji font through the canvas's own font
// fallback, in measuring and drawing alike. Sizes are logical units.
class CanvasText {
public:
    enum Face { Body, BodyBold, BodyItalic, BodyBoldItalic, Heading, HeadingBold, Emoji };

    struct Line {
        std::string text;
        float width = 0;
    };
    struct Layout {
        int face = Body;
        float size = 0;
        std::vector<Line> lines;
        float lineHeight = 0;
        float width = 0;  // of the widest line
        float height() const { return lineHeight * static_cast<float>(lines.size()); }
    };

    static Face FaceFor(const std::string& role, bool bold, bool italic);

    // The layout of a text wrapped at maxWidth (<= 0 or no wrapping: unbounded).
    const Layout& LayoutOf(const Engine::Text& text, float maxWidth);
    // What Engine::Text::measurer gives: the widest line and the lines' height.
    Engine::Vector2 Measure(const Engine::Text& text, float maxWidth);
    // Draws the text in its rectangle under the transform already set.
    void Draw(const Engine::Text& text, const Engine::Rect& local, Engine::Color color);
    // The top of the text block in its rectangle (y up), as Draw places it.
    static float BlockTop(const Engine::Text& text, const Engine::Rect& local, float blockHeight);

    // Forgets what was not used lately; called once a frame.
    void EndFrame();
    // Forgets everything (the fonts finished loading and measure differently now).
    void Clear();

private:
    float Width(int face, float size, const std::string& text);
    Layout Build(const std::string& text, int face, float size, float maxWidth);

    struct Cached {
        Layout layout;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Cached> layouts_;
    std::unordered_map<std::string, float> widths_;
    std::uint64_t frame_ = 1;
};

}  // namespace Web
