/*
 * Turns one UI frame into a run of calls on the page's canvas. Draw chooses the frame and hands a
 * local painter to the draw-list walk; the painter's Element sets the clip and transform that its
 * Draw overloads rely on. Those overloads work out colour, rectangle and sprite or material, and
 * return without drawing when nothing would show. The caret follows the walk, so it lies over the
 * elements, and it uses the time stored at the start of Draw.
 */
#include "web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/RectGeometry.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UIFrame.h"
#include "web/Canvas2D.h"

namespace Web {

using Engine::Color;
using Engine::Rect;
using Engine::Vector2;

namespace {

using Engine::DrawColor;

Color Times(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
// Decides whether an emoji keeps its own colours: white means no tint. Alpha is ignored, so a
// half-faded white emoji is still untinted.
bool IsWhite(Color c) { return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f; }

// The material keeps its corner switches as floats, so above 0.5 counts as on. Top-left and
// bottom-right together give 1 | 8 = 9.
int CornersOf(const Engine::Material& m) {
    return (m.GetFloat(Engine::Material::kTopLeft) > 0.5f ? 1 : 0) |
           (m.GetFloat(Engine::Material::kTopRight) > 0.5f ? 2 : 0) |
           (m.GetFloat(Engine::Material::kBottomLeft) > 0.5f ? 4 : 0) |
           (m.GetFloat(Engine::Material::kBottomRight) > 0.5f ? 8 : 0);
}

// The radius is a fraction of the shorter side, held to at most half of it. For 200 by 80, a
// fraction of 0.25 gives 20, and 0.9 is cut to 0.5 and gives 40.
float RadiusFor(const Rect& rect, float fraction) {
    return std::clamp(fraction, 0.0f, 0.5f) * std::min(std::fabs(rect.width), std::fabs(rect.height));
}

// A shape with or without the rounded-corner material.
void DrawShape(const Rect& rect, const Engine::Material* m, Color color) {
    if (m && m->shader == Engine::Material::kRoundedCorners) {
        const float radius = RadiusFor(rect, m->GetFloat(Engine::Material::kRadius));
        Canvas2D::Shape(rect, radius, CornersOf(*m), m->GetFloat(Engine::Material::kInvert) > 0.5f, color);
    } else {
        Canvas2D::Shape(rect, 0, 0, false, color);
    }
}

}  // namespace

void CanvasRenderer::Draw(const Engine::Runtime& runtime) {
    // The event system keeps the frame the runtime just settled; without one it is built here.
    std::optional<Engine::UIFrame> own;
    const Engine::EventSystem* events = Engine::EventSystem::Of(runtime);
    if (!events) own = Engine::UIFrame::Build(runtime);
    // The reference points either into the event system or into own, so own has to live until the
    // caret is drawn.
    const Engine::UIFrame& frame = events ? events->CurrentFrame() : *own;
    time_ = runtime.time().time;
    Canvas2D::BeginFrame(Engine::RectLayout::ScreenSize(runtime), Engine::Canvas::screenColor);
    // The clip changes only between elements that draw; each element's transform is set once.
    struct Painter {
        CanvasRenderer& self;
        std::optional<Rect> clip{};
        bool clipSet = false;
        void Element(const Engine::UIElement& e) {
            const std::optional<Rect> want = e.clipped ? std::optional<Rect>(e.clip) : std::nullopt;
            // At the first element clip is still empty, which would look equal to an unclipped
            // element; clipSet forces one call there, so no earlier clip is taken for granted.
            if (!clipSet || want != clip) {
                if (want) Canvas2D::Clip(*want);
                else Canvas2D::NoClip();
                clip = want;
                clipSet = true;
            }
            Canvas2D::SetTransform(e.world);
        }
        void Draw(const Engine::Image& image, const Engine::UIElement& e) { self.DrawImage(image, e); }
        void Draw(const Engine::Text& t, const Engine::UIElement& e) {
            self.text_.Draw(t, e.localRect, DrawColor(t, e));
        }
        void Draw(const Engine::RawImage& raw, const Engine::UIElement& e) { self.DrawRaw(raw, e); }
        void Draw(const Engine::ParticleSystem& ps, const Engine::UIElement& e) { self.DrawParticles(ps, e); }
        void Draw(const Engine::SpriteRenderer& sr, const Engine::UIElement& e) { self.DrawSpriteRenderer(sr, e); }
    } painter{*this};
    const Engine::DrawWalk walk = Engine::WalkDrawList(frame, painter);
    elementsDrawn_ = walk.elementsDrawn;
    // The last element's clip may still be set; DrawCaret sets its own if its text has one.
    Canvas2D::NoClip();
    if (walk.focused) DrawCaret(*walk.focused, frame);
    Canvas2D::EndFrame();
}

void CanvasRenderer::DrawImage(const Engine::Image& image, const Engine::UIElement& e) {
    const Color color = DrawColor(image, e);
    if (color.a <= 0.001f) return;
    Rect rect = e.localRect;
    // The left edge stays and the width shrinks: 200 wide at 0.3 becomes 60, and at 0 nothing is
    // drawn. The corner radius is later taken from the shrunken rectangle.
    if (image.type == Engine::Image::Type::Filled) rect.width *= std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (rect.width <= 0 || rect.height <= 0) return;
    if (image.sprite && image.sprite->isEmoji()) {
        Canvas2D::Emoji(image.sprite->emoji, rect, color, !IsWhite(color));
        return;
    }
    DrawShape(rect, image.material.get(), color);
}

void CanvasRenderer::DrawRaw(const Engine::RawImage& raw, const Engine::UIElement& e) {
    const Color color = DrawColor(raw, e);
    if (color.a <= 0.001f) return;
    if (raw.uvRect.width == 0 || raw.uvRect.height == 0) return;
    Canvas2D::Pattern(e.localRect, raw.uvRect, color);
}

void CanvasRenderer::DrawParticles(const Engine::ParticleSystem& ps, const Engine::UIElement& e) {
    if (ps.particles().empty() || e.groupAlpha <= 0) return;
    // Particles live in the space of sprites (RectGeometry), which matches the screen up to a
    // shift: they are placed by their offset from the emitter, whose pivot the UI frame knows.
    const Vector2 emitterScreen = e.world.Apply({0, 0});
    const Vector2 emitterWorld = Engine::RectGeometry::WorldPosition(*e.object);
    // The buffer is a member, refilled for each particle system, so its storage can be reused.
    particles_.clear();
    for (const Engine::Particle& particle : ps.particles()) {
        // With the emitter at world (2, 3) and screen (100, 50), a particle at world (5, 7) lands
        // on (103, 54).
        const Vector2 w = emitterScreen + (ps.WorldPosition(particle) - emitterWorld);
        const Color c = Times(particle.color, e.groupAlpha);
        // Order and number of these values must match what Canvas2D::Particles reads; the count
        // below divides by the same 7, and size is halved because the page takes half sizes.
        particles_.insert(particles_.end(), {w.x, w.y, particle.size * 0.5f, c.r, c.g, c.b, c.a});
    }
    Canvas2D::Particles(particles_.data(), static_cast<int>(particles_.size() / 7));
}

void CanvasRenderer::DrawSpriteRenderer(const Engine::SpriteRenderer& sr, const Engine::UIElement& e) {
    const Color color = Times(sr.color, e.groupAlpha);
    if (color.a <= 0.001f) return;
    Rect rect = e.localRect;
    // Without a size of its own the sprite is one unit square around the pivot.
    if (rect.width <= 0 || rect.height <= 0) rect = {-0.5f, -0.5f, 1, 1};
    if (sr.sprite && sr.sprite->isEmoji()) {
        Canvas2D::Emoji(sr.sprite->emoji, rect, color, !IsWhite(color));
        return;
    }
    DrawShape(rect, sr.sharedMaterial.get(), color);
}

// Finds the end of the field's last text line by the same layout and anchoring that
// CanvasText::Draw uses, and puts a thin bar there. Changing the placement in one place without
// the other moves the caret off the text.
void CanvasRenderer::DrawCaret(const Engine::InputField& field, const Engine::UIFrame& frame) {
    if (!Engine::InputField::CaretShownAt(time_)) return;
    const Engine::Text* text = field.textComponent.get();
    if (!text) return;
    const Engine::UIElement* e = frame.Find(&text->object());
    if (!e) return;
    const Engine::TextLines& layout = text_.Layout(*text, {e->localRect.width, e->localRect.height});
    // A layout without a line height falls back to 1.2 times the font size, so the bar still has a
    // height.
    const float lineH = layout.lineHeight > 0 ? layout.lineHeight : text->fontSize * 1.2f;
    // An empty field counts as one line, which gives the caret a place before anything is typed.
    const std::size_t lines = std::max<std::size_t>(1, layout.lines.size());
    const Rect& local = e->localRect;
    const float top = CanvasText::BlockTop(*text, local, lineH * static_cast<float>(lines));
    const float fx = Engine::AnchorFractionX(text->alignment);
    const float lastW = layout.widths.empty() || text->text.empty() ? 0 : layout.widths.back();
    const float x = local.x + fx * (local.width - lastW) + lastW + 1;
    const float y = top - static_cast<float>(lines) * lineH;
    Color c = DrawColor(*text, *e);
    // Keeps the caret visible when the text itself is faint.
    c.a = std::max(c.a, 0.8f);
    if (e->clipped) Canvas2D::Clip(e->clip);
    Canvas2D::SetTransform(e->world);
    // y is the bottom of the last line, so the bar covers the middle 70 percent: for a line height
    // of 30 it starts 4.5 up and is 21 tall.
    Canvas2D::Shape({x, y + lineH * 0.15f, std::max(2.0f, text->fontSize * 0.08f), lineH * 0.7f}, 0, 0, false, c);
    Canvas2D::NoClip();
}

}  // namespace Web
