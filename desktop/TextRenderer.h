#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "desktop/FontMetrics.h"
#include "desktop/FontSet.h"
#include "desktop/Painter.h"
#include "desktop/SdlHandles.h"
#include "engine/core/Math.h"
#include "engine/ui/Matrix2D.h"

namespace Engine {
class Text;
}

namespace Desktop {

// Draws text with SDL_ttf as the engine lays it out with this renderer's font metrics (lines
// wrapped between words in the text's rectangle, shrunk or cut with an ellipsis when it asks),
// aligned in the text's rectangle, each line made of runs in the face that has their glyphs
// (the text's face, else colour emoji, else the fallback). Glyph runs are rendered once per face, pixel size and
// string, in white, and coloured when drawn; layouts are kept per text, size and width. Both caches drop what has not
// been drawn for a while. Sizes are logical; text is rendered at the output's pixel scale so it stays sharp on
// high-density screens.
class TextRenderer {
public:
    using Run = FontMetrics::Run;
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int pixelSize = 0;
        float lineHeight = 0;  // output pixels
        float width = 0;       // of the widest line
        float height() const { return lineHeight * static_cast<float>(lines.size()); }
    };

    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    void SetPixelScale(float scale);
    float pixelScale() const { return metrics_.pixelScale(); }
    // The metrics the engine lays text out with while this renderer draws.
    FontMetrics& metrics() { return metrics_; }

    // The layout of a text in a box of maxWidth by maxHeight logical units (<= 0 or no
    // wrapping: unbounded width; <= 0: unbounded height).
    const Layout& LayoutOf(const Engine::Text& text, float maxWidth, float maxHeight = 0);
    // The size the text needs in logical units: what Engine::Text::measurer gives.
    Engine::Vector2 Measure(const Engine::Text& text, float maxWidth);

    // Draws the text in its rectangle (pivot-relative) under the transform.
    void Draw(Painter& painter, const Engine::Text& text, const Engine::Rect& local, const Engine::Matrix2D& world,
              Engine::Color color);

    // An emoji as a texture at about this pixel height; tintable gives a neutral, light version
    // that takes the colour it is drawn with (a grey or a coloured star). Width and height of the
    // texture in pixels through w and h.
    SDL_Texture* Emoji(const std::string& emoji, int pixelHeight, bool tintable, int* w, int* h);

    // Drops cached textures and layouts not used for a while.
    void EndFrame();
    std::size_t cachedTextures() const { return textures_.size(); }
    FontSet& fonts() { return metrics_.fonts(); }

private:
    struct Texture {
        TextureHandle texture;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };
    struct CachedLayout {
        Layout layout;
        std::uint64_t lastUsed = 0;
    };

    const Texture* RunTexture(const Run& run, int pixelSize);
    static bool IsEmojiFace(FontSet::Face f) { return f == FontSet::Face::Emoji; }

    SDL_Renderer* renderer_;
    FontMetrics metrics_;
    std::uint64_t frame_ = 1;
    std::unordered_map<std::string, Texture> textures_;
    std::unordered_map<std::string, CachedLayout> layouts_;
};

}  // namespace Desktop
