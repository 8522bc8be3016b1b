#pragma once
#include <optional>
#include <vector>

#include <SDL.h>

#include "desktop/ShapeMesh.h"
#include "engine/core/Math.h"
#include "engine/ui/Matrix2D.h"

namespace Desktop {

// Draws in the engine's logical screen space (origin bottom-left, y up) onto an SDL renderer
// whose logical size is the screen's: shapes as triangles, textures as quads, both through an
// object's transform. The shake offset moves everything drawn (the window shaking when the
// device vibrates).
class Painter {
public:
    explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

    SDL_Renderer* renderer() const { return renderer_; }

    // The logical screen size and the output pixels per logical pixel.
    void BeginFrame(Engine::Vector2 screenSize, float pixelScale, Engine::Vector2 shake);
    float pixelScale() const { return pixelScale_; }
    // One output pixel in logical units: the width of the soft edge of shapes.
    float pixel() const { return 1.0f / pixelScale_; }

    // Clips drawing to a screen rectangle (logical, y up), or not at all.
    void SetClip(const std::optional<Engine::Rect>& clip);

    // A mesh in an object's pivot-relative coordinates.
    void Fill(const ShapeMesh& mesh, const Engine::Matrix2D& world, Engine::Color color);
    // A texture region (uv in 0..1, v down the texture) on a rectangle in pivot-relative
    // coordinates. snap: place the quad on whole output pixels when the transform allows it, so
    // text stays crisp.
    void Texture(SDL_Texture* texture, const Engine::Rect& local, const Engine::Matrix2D& world, Engine::Color color,
                 SDL_FRect uv = {0, 0, 1, 1}, bool snap = false);
    // Many quads of one texture in one call: centres and half sizes in screen space.
    void Sprites(SDL_Texture* texture, const std::vector<Engine::Vector2>& centres, const std::vector<float>& halfSizes,
                 const std::vector<Engine::Color>& colors);

    SDL_FPoint ToSdl(Engine::Vector2 screen) const {
        return {screen.x + shake_.x, screenSize_.y - screen.y + shake_.y};
    }

    // Draw calls issued this frame.
    int drawCalls() const { return drawCalls_; }

private:
    static SDL_Color ToColor(Engine::Color c, float coverage = 1);

    SDL_Renderer* renderer_;
    Engine::Vector2 screenSize_{540, 960};
    float pixelScale_ = 1;
    Engine::Vector2 shake_{0, 0};
    std::optional<Engine::Rect> clip_;
    bool clipSet_ = false;
    int drawCalls_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Desktop
