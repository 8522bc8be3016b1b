#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/ui/TextLayout.h"

namespace Engine {
class Text;
}

namespace Web {

// The page's font metrics (the canvas's own measureText), so the engine lays texts out with
// the widths the canvas draws, and the drawing of the lines the engine laid out. Emoji come
// from the device's emoji font through the canvas's font fallback, in measuring and drawing
// alike. Sizes are logical units.
class CanvasText : public Engine::TextMetrics {
public:
    enum Face { Body, BodyBold, BodyItalic, BodyBoldItalic, Heading, HeadingBold, Emoji };
    static Face FaceFor(const std::string& role, bool bold, bool italic);

    float Width(const Engine::Text& style, std::string_view text, float fontSize) override;
    float LineHeight(const Engine::Text& style, float fontSize) override;

    // Draws the text in its rectangle under the transform already set.
    void Draw(const Engine::Text& text, const Engine::Rect& local, Engine::Color color);
    // The top of a text block of this height in its rectangle (y up), as Draw places it.
    static float BlockTop(const Engine::Text& text, const Engine::Rect& local, float blockHeight);

    // Forgets every measurement (the fonts finished loading and measure differently now).
    void Clear();

private:
    std::unordered_map<std::string, float> widths_;
    std::unordered_map<std::string, float> heights_;
};

}  // namespace Web
