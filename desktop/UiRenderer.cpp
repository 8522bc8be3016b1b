/*
 * Draws a settled UI frame by walking its elements in order and turning each component into
 * painter calls. Draw picks the frame, notes the time and sends a walker through the draw list;
 * the walker sets the clip for an element and passes its components to the Draw functions below or
 * to the text renderer. Plain and rounded shapes are built in mesh_, a scratch mesh shared by
 * these functions, so each clears it before filling it. Pictures come from textures cached by
 * name, emoji from the text renderer, and particles share one generated disc. The caret is drawn
 * after the walk, over the elements.
 */
#include "desktop/UiRenderer.h"

#include "desktop/SdlLibrary.h"
#include "desktop/SurfaceTexture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/RectGeometry.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/store/Log.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"

namespace Desktop {

using Engine::Color;
using Engine::Matrix2D;
using Engine::Rect;
using Engine::Vector2;

namespace {

using Engine::DrawColor;

Color Times(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
// Decides between an emoji's own colours and the tintable version. Alpha is not looked at, so a
// fading white emoji keeps its colours.
bool IsWhite(Color c) { return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f; }

// Material values are floats used as switches, on above 0.5. The order must match the fields of
// ShapeMesh::Corners, as they are filled by position.
ShapeMesh::Corners CornersOf(const Engine::Material& m) {
    return {m.GetFloat(Engine::Material::kTopLeft) > 0.5f, m.GetFloat(Engine::Material::kTopRight) > 0.5f,
            m.GetFloat(Engine::Material::kBottomLeft) > 0.5f, m.GetFloat(Engine::Material::kBottomRight) > 0.5f};
}

// The fringe in an object's own units: one output pixel divided by its scale on the screen.
float FringeFor(const Matrix2D& world, float pixel) {
    // The smaller axis scale sets the width, so the fringe covers at least one pixel both ways: at
    // scales 2 and 4 it is half a unit, which is 1 pixel across and 2 up. The floor avoids a
    // division by zero for an object scaled to nothing.
    const Vector2 s = world.Scale();
    const float k = std::max(1e-4f, std::min(std::fabs(s.x), std::fabs(s.y)));
    return pixel / k;
}

// A rectangle of the given aspect fitted and centred in a box.
Rect Fit(const Rect& box, float aspect) {
    // Without a usable aspect or box there is nothing to fit, and the box comes back unchanged.
    if (aspect <= 0 || box.width <= 0 || box.height <= 0) return box;
    // Tries the full width first and falls back to the full height: aspect 1 in a 100 by 50 box
    // gives 100 by 100, too tall, so it becomes 50 by 50, set 25 in from the left.
    float w = box.width, h = box.width / aspect;
    if (h > box.height) {
        h = box.height;
        w = h * aspect;
    }
    return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

}  // namespace

// Both are borrowed: the renderer makes the textures kept here, and the text renderer supplies
// layouts and emoji, so both must outlive this object.
UiRenderer::UiRenderer(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {}

UiRenderer::~UiRenderer() = default;

void UiRenderer::Draw(const Engine::Runtime& runtime, Painter& painter) {
    // The event system keeps the frame the runtime just settled; without one it is built here.
    std::optional<Engine::UIFrame> own;
    // When the frame is built here, own holds it until the end of this function, because frame
    // only refers to it.
    const Engine::EventSystem* events = Engine::EventSystem::Of(runtime);
    if (!events) own = Engine::UIFrame::Build(runtime);
    const Engine::UIFrame& frame = events ? events->CurrentFrame() : *own;
    // Set before the drawing because DrawCaret reads it to decide whether the caret is in its
    // visible phase.
    time_ = runtime.time().time;
    struct Walker {
        UiRenderer& self;
        Painter& p;
        // An element that is not clipped clears the clip, so the one set for an earlier element
        // does not carry over.
        void Element(const Engine::UIElement& e) { p.SetClip(e.clipped ? std::optional<Rect>(e.clip) : std::nullopt); }
        void Draw(const Engine::Image& image, const Engine::UIElement& e) { self.DrawImage(p, image, e); }
        void Draw(const Engine::Text& t, const Engine::UIElement& e) {
            self.text_.Draw(p, t, e.localRect, e.world, DrawColor(t, e));
        }
        void Draw(const Engine::RawImage& raw, const Engine::UIElement& e) { self.DrawRaw(p, raw, e); }
        void Draw(const Engine::ParticleSystem& ps, const Engine::UIElement& e) { self.DrawParticles(p, ps, e); }
        void Draw(const Engine::SpriteRenderer& sr, const Engine::UIElement& e) { self.DrawSpriteRenderer(p, sr, e); }
    } walker{*this, painter};
    const Engine::DrawWalk walk = Engine::WalkDrawList(frame, walker);
    elementsDrawn_ = walk.elementsDrawn;
    if (walk.focused) DrawCaret(painter, *walk.focused, frame);
    // Leaves the painter unclipped for whatever is drawn with it next.
    painter.SetClip(std::nullopt);
}

void UiRenderer::DrawEmoji(Painter& p, const std::string& emoji, const Rect& rect, const Matrix2D& world, Color color) {
    const Vector2 s = world.Scale();
    // The shorter side on the screen in output pixels decides the emoji's size: a 40 by 30 box at
    // scale 1 and pixel scale 2 gives 60, which the text renderer rounds up to 64. Boxes under one
    // pixel draw nothing.
    const float boxPx = std::min(rect.width * std::fabs(s.x), rect.height * std::fabs(s.y)) * p.pixelScale();
    if (boxPx < 1) return;
    const bool tint = !IsWhite(color);
    int w = 0, h = 0;
    SDL_Texture* t = text_.Emoji(emoji, static_cast<int>(std::ceil(boxPx)), tint, &w, &h);
    if (!t || h <= 0) return;
    // The texture's size differs from the box because of that rounding and the glyph's own shape,
    // so only its aspect is used here.
    p.Texture(t, Fit(rect, static_cast<float>(w) / static_cast<float>(h)), world, color);
}

// Chooses one way to draw: an emoji sprite first, then a textured sprite, else a filled shape. A
// textured sprite whose texture could not be made also ends up as the shape.
void UiRenderer::DrawImage(Painter& p, const Engine::Image& image, const Engine::UIElement& e) {
    const Color color = DrawColor(image, e);
    if (color.a <= 0.001f) return;
    Rect rect = e.localRect;
    // A filled image keeps its left edge and loses width from the right: 200 units at 0.25 leave
    // 50. An amount of 0 leaves no width and returns below.
    if (image.type == Engine::Image::Type::Filled) rect.width *= std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (rect.width <= 0 || rect.height <= 0) return;
    if (image.sprite) {
        if (image.sprite->isEmoji()) {
            DrawEmoji(p, image.sprite->emoji, rect, e.world, color);
            return;
        }
        if (!image.sprite->texturePath.empty()) {
            int w = 0, h = 0;
            if (SDL_Texture* t = TextureNamed(image.sprite->texturePath, &w, &h); t && w > 0 && h > 0) {
                const Rect& r = image.sprite->rect;
                SDL_FRect uv{0, 0, 1, 1};
                // The sprite's rectangle is in texture pixels counted from the bottom, while
                // texture coordinates start at the top. In a 64 pixel high texture, y 0 and height
                // 16 give a start of 0.75 and a height of 0.25. An empty rectangle means the whole
                // texture.
                if (r.width > 0 && r.height > 0)
                    uv = {r.x / static_cast<float>(w), 1 - (r.y + r.height) / static_cast<float>(h),
                          r.width / static_cast<float>(w), r.height / static_cast<float>(h)};
                // The aspect of the part shown, in pixels, so a sprite cut from a sheet is not
                // fitted by the sheet's shape.
                const float aspect = (uv.w * static_cast<float>(w)) / (uv.h * static_cast<float>(h));
                p.Texture(t, image.preserveAspect ? Fit(rect, aspect) : rect, e.world, color, uv);
                return;
            }
        }
    }
    mesh_.Clear();
    const float fringe = FringeFor(e.world, p.pixel());
    const Engine::Material* m = image.material.get();
    if (m && m->shader == Engine::Material::kRoundedCorners) {
        const float radius = ShapeMesh::RadiusFor(rect, m->GetFloat(Engine::Material::kRadius));
        // An inverted material covers only what lies outside the rounded corners, leaving the
        // middle undrawn.
        if (m->GetFloat(Engine::Material::kInvert) > 0.5f) mesh_.AddFillets(rect, radius, CornersOf(*m), fringe);
        else mesh_.AddRoundedRect(rect, radius, CornersOf(*m), fringe);
    } else {
        // The off-diagonal terms are zero for an upright rectangle, which gets plain edges. A
        // turned one would show steps, so it goes through the rounded form with radius 0 just to
        // get the fringe.
        const bool rotated = std::fabs(e.world.b) > 1e-4f || std::fabs(e.world.c) > 1e-4f;
        if (rotated) mesh_.AddRoundedRect(rect, 0, {}, fringe);
        else mesh_.AddRect(rect);
    }
    p.Fill(mesh_, e.world, color);
}

// Loads a BMP file once per name and keeps the result, a failed one included, so the file is not
// opened again at each draw. The sizes are 0 when there is no texture.
SDL_Texture* UiRenderer::TextureNamed(const std::string& name, int* w, int* h) {
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        Loaded l;
        // The final 1 makes SDL close the file stream once the picture is read.
        SurfaceHandle loaded(Sdl().SDL_LoadBMP_RW(Sdl().SDL_RWFromFile(name.c_str(), "rb"), 1));
        if (!loaded) {
            // A soft pattern of small stars and dots, so a scrolling background still moves
            // visibly when its picture is not a file.
            const int size = 128;
            loaded.reset(Sdl().SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
            if (SDL_Surface* s = loaded.get()) {
                Sdl().SDL_LockSurface(s);
                auto* px = static_cast<Uint8*>(s->pixels);
                // Centres and radii in pixels. Each dot lies wholly inside the 128 pixel tile, so
                // repeats join without a cut dot.
                const struct {
                    float x, y, r;
                } dots[] = {{20, 24, 5},  {84, 14, 3},  {56, 60, 6},    {108, 78, 4},
                            {28, 100, 3}, {76, 112, 5}, {116, 36, 2.5f}};
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        float a = 0;
                        for (const auto& d : dots) {
                            const float dist = std::hypot(static_cast<float>(x) + 0.5f - d.x,
                                                          static_cast<float>(y) + 0.5f - d.y);
                            // A soft edge one pixel wide: a dot of radius 5 is solid up to 4.5
                            // from its centre, half covered at 5 and gone at 5.5. The max keeps
                            // the strongest dot for the pixel.
                            a = std::max(a, std::clamp(d.r - dist + 0.5f, 0.0f, 1.0f));
                        }
                        Uint8* q = px + y * s->pitch + x * 4;
                        // White with the shape in the alpha, so the pattern takes the colour it is
                        // drawn with.
                        q[0] = q[1] = q[2] = 255;
                        q[3] = static_cast<Uint8>(a * 255);
                    }
                Sdl().SDL_UnlockSurface(s);
            }
        }
        l.texture = TextureFromSurface(renderer_, std::move(loaded), l.w, l.h);
        it = textures_.emplace(name, std::move(l)).first;
    }
    if (w) *w = it->second.w;
    if (h) *h = it->second.h;
    return it->second.texture.get();
}

void UiRenderer::DrawRaw(Painter& p, const Engine::RawImage& raw, const Engine::UIElement& e) {
    const Color color = DrawColor(raw, e);
    if (color.a <= 0.001f) return;
    // Without a texture name, "pattern" is looked up like a file name and becomes the generated
    // dots when no such file loads.
    SDL_Texture* t = TextureNamed(raw.texture.empty() ? "pattern" : raw.texture);
    if (!t) return;
    const Rect& r = e.localRect;
    const Rect& uv = raw.uvRect;
    // An empty range shows nothing and would divide by zero where the pieces are placed.
    if (uv.width == 0 || uv.height == 0) return;
    // The renderer has no repeating textures: the quad is cut at whole texture repeats and each
    // piece drawn with its share of the texture.
    const float u0 = std::min(uv.x, uv.x + uv.width), u1 = std::max(uv.x, uv.x + uv.width);
    const float v0 = std::min(uv.y, uv.y + uv.height), v1 = std::max(uv.y, uv.y + uv.height);
    // An upper bound on the pieces, as a range ending on a whole number counts one repeat more:
    // 0.5 to 2.5 across and 0 to 1 up counts 3 * 2 = 6, though 3 are drawn. Above 256 the image is
    // left out rather than flooding the painter.
    const int pieces = static_cast<int>((std::floor(u1) - std::floor(u0) + 1) * (std::floor(v1) - std::floor(v0) + 1));
    if (pieces > 256) return;
    for (float ku = std::floor(u0); ku < u1; ku += 1)
        for (float kv = std::floor(v0); kv < v1; kv += 1) {
            const float a0 = std::max(u0, ku), a1 = std::min(u1, ku + 1);
            const float b0 = std::max(v0, kv), b1 = std::min(v1, kv + 1);
            if (a1 <= a0 || b1 <= b0) continue;
            // The piece takes the same share of the rectangle as of the range: for 0.5 to 2.5 over
            // 200 units the widths are 50, 100 and 50.
            const Rect piece{r.x + (a0 - u0) / (u1 - u0) * r.width, r.y + (b0 - v0) / (v1 - v0) * r.height,
                             (a1 - a0) / (u1 - u0) * r.width, (b1 - b0) / (v1 - v0) * r.height};
            // Coordinates within one repeat, with v turned over because it counts up here and down
            // in the texture: 0.25 to 1 becomes a start of 0 and a height of 0.75.
            const SDL_FRect tuv{a0 - ku, 1 - (b1 - kv), a1 - a0, b1 - b0};
            p.Texture(t, piece, e.world, color, tuv);
        }
}

// Made at the first use and then kept. A failure leaves disc_ empty, so the next call tries again.
SDL_Texture* UiRenderer::DiscTexture() {
    if (disc_) return disc_.get();
    const int size = 64;
    SurfaceHandle surface(Sdl().SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    SDL_Surface* s = surface.get();
    Sdl().SDL_LockSurface(s);
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the centre as a fraction of the radius, measured at pixel centres; the
            // corners exceed 1 and come out transparent.
            const float d = std::hypot(static_cast<float>(x) + 0.5f - size / 2.0f,
                                       static_cast<float>(y) + 0.5f - size / 2.0f) /
                            (size / 2.0f);
            // A sparkle: a pale golden core inside a deeper golden rim that fades out, so white
            // particles still show on the white of a card.
            const float a = std::clamp((1.0f - d) * 2.5f, 0.0f, 1.0f);
            // Alpha is full up to 0.6 of the radius and reaches 0 at the edge, while the colour
            // turns from core to rim between 0.35 and 0.65. Halfway, at 0.5, green is 218 and blue
            // about 115, still opaque.
            const float rim = std::clamp((d - 0.35f) / 0.3f, 0.0f, 1.0f);
            Uint8* q = px + y * s->pitch + x * 4;
            q[0] = 255;
            q[1] = static_cast<Uint8>(236 - rim * (236 - 201));
            q[2] = static_cast<Uint8>(170 - rim * (170 - 60));
            q[3] = static_cast<Uint8>(a * 255);
        }
    Sdl().SDL_UnlockSurface(s);
    int w = 0, h = 0;
    disc_ = TextureFromSurface(renderer_, std::move(surface), w, h);
    return disc_.get();
}

void UiRenderer::DrawParticles(Painter& p, const Engine::ParticleSystem& ps, const Engine::UIElement& e) {
    if (ps.particles().empty() || e.groupAlpha <= 0) return;
    // Particles live in the space of sprites (RectGeometry), which matches the screen up to a
    // shift: they are placed by their offset from the emitter, whose pivot the UI frame knows.
    const Vector2 emitterScreen = e.world.Apply({0, 0});
    const Vector2 emitterWorld = Engine::RectGeometry::WorldPosition(*e.object);
    // Three parallel lists, one entry per particle at the same index, so the whole system goes to
    // the painter in one call.
    std::vector<Vector2> centres;
    std::vector<float> halves;
    std::vector<Color> colors;
    centres.reserve(ps.particles().size());
    halves.reserve(ps.particles().size());
    colors.reserve(ps.particles().size());
    for (const Engine::Particle& particle : ps.particles()) {
        const Vector2 w = ps.WorldPosition(particle);
        // With the emitter at (10, 5) in sprite space and (300, 200) on the screen, a particle at
        // (12, 9) lands at (302, 204). The element's scale and rotation do not enter into it.
        centres.push_back(emitterScreen + (w - emitterWorld));
        halves.push_back(particle.size * 0.5f);
        colors.push_back(Times(particle.color, e.groupAlpha));
    }
    p.Sprites(DiscTexture(), centres, halves, colors);
}

void UiRenderer::DrawSpriteRenderer(Painter& p, const Engine::SpriteRenderer& sr, const Engine::UIElement& e) {
    // Takes the sprite's own colour and the group's alpha directly, where images go through
    // DrawColor.
    const Color color = Times(sr.color, e.groupAlpha);
    if (color.a <= 0.001f) return;
    Rect rect = e.localRect;
    if (rect.width <= 0 || rect.height <= 0) {
        // Without a size of its own the sprite is one unit square around the pivot.
        rect = {-0.5f, -0.5f, 1, 1};
    }
    if (sr.sprite && sr.sprite->isEmoji()) {
        DrawEmoji(p, sr.sprite->emoji, rect, e.world, color);
        return;
    }
    mesh_.Clear();
    const float fringe = FringeFor(e.world, p.pixel());
    const Engine::Material* m = sr.sharedMaterial.get();
    if (m && m->shader == Engine::Material::kRoundedCorners) {
        const float radius = ShapeMesh::RadiusFor(rect, m->GetFloat(Engine::Material::kRadius));
        if (m->GetFloat(Engine::Material::kInvert) > 0.5f) mesh_.AddFillets(rect, radius, CornersOf(*m), fringe);
        else mesh_.AddRoundedRect(rect, radius, CornersOf(*m), fringe);
    } else {
        mesh_.AddRect(rect);
    }
    p.Fill(mesh_, e.world, color);
}

// Draws the caret at the end of the text's last line, repeating the placement TextRenderer::Draw
// uses; a change to the alignment there has to be made here too.
void UiRenderer::DrawCaret(Painter& p, const Engine::InputField& field, const Engine::UIFrame& frame) {
    if (!Engine::InputField::CaretShownAt(time_)) return;
    const Engine::Text* text = field.textComponent.get();
    if (!text) return;
    const Engine::UIElement* e = frame.Find(&text->object());
    if (!e) return;
    // The same box as when the text was drawn, so the caret follows the same line breaks and
    // normally finds the layout in the cache.
    const auto& layout = text_.LayoutOf(*text, e->localRect.width, e->localRect.height);
    const float s = text_.pixelScale();
    // An empty layout may have no line height; 1.2 times the font size stands in, 24 units for a
    // size of 20. The division by s brings either value to logical units.
    const float lineH = (layout.lineHeight > 0 ? layout.lineHeight : text->fontSize * 1.2f * s) / s;
    // An empty field counts as one line, so the caret has a place before anything is typed.
    const std::size_t lines = std::max<std::size_t>(1, layout.lines.size());
    const float blockH = lineH * static_cast<float>(lines);
    const Rect& local = e->localRect;
    const float fTop = Engine::AnchorFractionFromTop(text->alignment);
    const float fx = Engine::AnchorFractionX(text->alignment);
    const float top = local.y + local.height - fTop * (local.height - blockH);
    const float lastW = layout.lines.empty() || text->text.empty() ? 0 : layout.lines.back().width / s;
    // One unit past the right end of the last line: in a 200 wide box with fraction 0.5 and an 80
    // wide line, 60 + 80 + 1 = 141 from the left.
    const float x = local.x + fx * (local.width - lastW) + lastW + 1;
    const float y = top - static_cast<float>(lines) * lineH;
    mesh_.Clear();
    // The bar takes the middle 70 percent of the line's height. Its width is 8 percent of the font
    // size but at least 2 units: size 20 gives 2, size 50 gives 4.
    mesh_.AddRect({x, y + lineH * 0.15f, std::max(2.0f, text->fontSize * 0.08f), lineH * 0.7f});
    Color c = DrawColor(*text, *e);
    // Keeps the caret visible where the text itself is faint.
    c.a = std::max(c.a, 0.8f);
    p.Fill(mesh_, e->world, c);
}

}  // namespace Desktop
