/*
 * Turns shapes, textured quads and batches of sprites into triangles for SDL_RenderGeometry.
 * BeginFrame comes first in a frame: it sets the screen size, scale and shake that later
 * conversions use, and clears the clip. Points pass through ToSdl, which flips y and adds the
 * shake; SetClip does the same by hand for its rectangle. Fill and Sprites share a vertex buffer
 * that is refilled on each call.
 */
#include "desktop/Painter.h"

#include <algorithm>
#include <cmath>

#include "desktop/SdlLibrary.h"

namespace Desktop {

using Engine::Color;
using Engine::Matrix2D;
using Engine::Rect;
using Engine::Vector2;

// Coverage scales only the alpha: alpha 0.5 at coverage 0.5 gives 0.25 * 255 = 63.75, rounded to
// 64. Clamping first keeps out-of-range colours from wrapping in the byte.
SDL_Color Painter::ToColor(Color c, float coverage) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * coverage)};
}

void Painter::BeginFrame(Vector2 screenSize, float pixelScale, Vector2 shake) {
    screenSize_ = screenSize;
    // pixel() and the snapping in Texture divide by the scale, so it must never be zero.
    pixelScale_ = pixelScale > 0 ? pixelScale : 1;
    shake_ = shake;
    drawCalls_ = 0;
    // The remembered clip and the renderer's are cleared together; otherwise SetClip could skip a
    // clip that the renderer no longer has.
    clip_.reset();
    clipSet_ = false;
    Sdl().SDL_RenderSetClipRect(renderer_, nullptr);
    Sdl().SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::SetClip(const std::optional<Rect>& clip) {
    // An unchanged clip returns early. Comparing has_value first ensures that clip_ holds a
    // rectangle when its fields are read.
    if (clip.has_value() == clip_.has_value() &&
        (!clip ||
         (clip->x == clip_->x && clip->y == clip_->y && clip->width == clip_->width && clip->height == clip_->height)))
        return;
    clip_ = clip;
    if (!clip) {
        Sdl().SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const float left = clip->x + shake_.x;
    // SDL measures from the top, so the clip's upper edge is needed: on a 960 high screen, y 100
    // and height 200 give 960 - 300 = 660 before the shake.
    const float top = screenSize_.y - (clip->y + clip->height) + shake_.y;
    SDL_Rect r{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
               static_cast<int>(std::ceil(clip->width)), static_cast<int>(std::ceil(clip->height))};
    if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};  // clipped away entirely
    Sdl().SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::Fill(const ShapeMesh& mesh, const Matrix2D& world, Color color) {
    if (mesh.indices.empty() || color.a <= 0) return;
    vertices_.clear();
    vertices_.reserve(mesh.vertices.size());
    for (const auto& v : mesh.vertices)
        vertices_.push_back({ToSdl(world.Apply(v.position)), ToColor(color, v.coverage), {0, 0}});
    Sdl().SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                             mesh.indices.data(), static_cast<int>(mesh.indices.size()));
    ++drawCalls_;
}

void Painter::Texture(SDL_Texture* texture, const Rect& local, const Matrix2D& world, Color color, SDL_FRect uv,
                      bool snap) {
    if (!texture || color.a <= 0) return;
    // Clockwise from the top left with y up, matching the texture coordinates below, whose v runs
    // downwards.
    Vector2 corners[4] = {{local.x, local.y + local.height},
                          {local.x + local.width, local.y + local.height},
                          {local.x + local.width, local.y},
                          {local.x, local.y}};
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = ToSdl(world.Apply(corners[i]));
    // Unrotated and unscaled: move the quad onto whole output pixels.
    if (snap && std::fabs(world.b) < 1e-4f && std::fabs(world.c) < 1e-4f && std::fabs(world.a - 1) < 1e-4f &&
        std::fabs(world.d - 1) < 1e-4f) {
        // One offset, taken from the top left corner, moves all four, so the size is kept. At
        // scale 2, x 10.3 is 20.6 output pixels, rounds to 21, and becomes 10.5: dx is 0.2.
        const float dx = std::round(p[0].x * pixelScale_) / pixelScale_ - p[0].x;
        const float dy = std::round(p[0].y * pixelScale_) / pixelScale_ - p[0].y;
        for (auto& q : p) {
            q.x += dx;
            q.y += dy;
        }
    }
    const SDL_Color c = ToColor(color);
    SDL_Vertex v[4] = {
        {p[0], c, {uv.x, uv.y}},
        {p[1], c, {uv.x + uv.w, uv.y}},
        {p[2], c, {uv.x + uv.w, uv.y + uv.h}},
        {p[3], c, {uv.x, uv.y + uv.h}},
    };
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    Sdl().SDL_RenderGeometry(renderer_, texture, v, 4, quad, 6);
    ++drawCalls_;
}

// The three lists run in parallel: halfSizes and colors need at least as many entries as centres,
// as no length is checked.
void Painter::Sprites(SDL_Texture* texture, const std::vector<Vector2>& centres, const std::vector<float>& halfSizes,
                      const std::vector<Color>& colors) {
    if (!texture || centres.empty()) return;
    vertices_.clear();
    indices_.clear();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const SDL_FPoint c = ToSdl(centres[i]);
        const float h = halfSizes[i];
        const SDL_Color col = ToColor(colors[i]);
        if (col.a == 0 || h <= 0) continue;
        // Taken from the buffer's size, not from i, because skipped sprites add no vertices. The
        // second sprite drawn has base 4 and indices 4, 5, 6, 4, 6, 7.
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back({{c.x - h, c.y - h}, col, {0, 0}});
        vertices_.push_back({{c.x + h, c.y - h}, col, {1, 0}});
        vertices_.push_back({{c.x + h, c.y + h}, col, {1, 1}});
        vertices_.push_back({{c.x - h, c.y + h}, col, {0, 1}});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (indices_.empty()) return;
    Sdl().SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                             static_cast<int>(indices_.size()));
    ++drawCalls_;
}

}  // namespace Desktop
