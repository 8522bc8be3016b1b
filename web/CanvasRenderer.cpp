#include "web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/Material.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/RectGeometry.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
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

Color Times(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
Color DrawColor(const Engine::Graphic& g, const Engine::UIElement& e) {
    return {g.color.r * g.tint.r, g.color.g * g.tint.g, g.color.b * g.tint.b, g.color.a * g.tint.a * e.groupAlpha};
}
bool IsWhite(Color c) { return c.r > 0.99f && c.g > 0.99f && c.b > 0.99f; }

int CornersOf(const Engine::Material& m) {
    return (m.GetFloat(Engine::Material::kTopLeft) > 0.5f ? 1 : 0) | (m.GetFloat(Engine::Material::kTopRight) > 0.5f ? 2 : 0) |
           (m.GetFloat(Engine::Material::kBottomLeft) > 0.5f ? 4 : 0) |
           (m.GetFloat(Engine::Material::kBottomRight) > 0.5f ? 8 : 0);
}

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

std::uint8_t CanvasRenderer::KindOf(const Engine::Component& c) {
    static std::unordered_map<const void*, std::uint8_t> kinds;
    auto [it, added] = kinds.try_emplace(&typeid(c), std::uint8_t{0});
    if (added) {
        auto* p = const_cast<Engine::Component*>(&c);
        std::uint8_t k = 0;
        if (dynamic_cast<Engine::Image*>(p)) k |= kImage;
        if (dynamic_cast<Engine::Text*>(p)) k |= kText;
        if (dynamic_cast<Engine::RawImage*>(p)) k |= kRaw;
        if (dynamic_cast<Engine::ParticleSystem*>(p)) k |= kParticles;
        if (dynamic_cast<Engine::SpriteRenderer*>(p)) k |= kSprite;
        if (dynamic_cast<Engine::InputField*>(p)) k |= kInput;
        it->second = k;
    }
    return it->second;
}

void CanvasRenderer::Draw(const Engine::Runtime& runtime) {
    const Engine::UIFrame frame = Engine::UIFrame::Build(runtime);
    time_ = runtime.time().time;
    elementsDrawn_ = 0;
    Canvas2D::BeginFrame(Engine::RectLayout::ScreenSize(runtime), Engine::Canvas::screenColor);
    const Engine::InputField* focused = nullptr;
    std::optional<Rect> clip;
    bool clipSet = false;
    for (const Engine::UIElement& e : frame.elements()) {
        if (e.clipped && (e.clip.width <= 0 || e.clip.height <= 0)) continue;
        bool transformSet = false;
        for (const auto& c : e.object->components()) {
            const Engine::Component* comp = c.get();
            if (!comp->enabled() || !comp->alive()) continue;
            const std::uint8_t kind = KindOf(*comp);
            if (kind == 0) continue;
            // The clip changes only between elements that draw.
            const std::optional<Rect> want = e.clipped ? std::optional<Rect>(e.clip) : std::nullopt;
            if (!clipSet || want != clip) {
                if (want) Canvas2D::Clip(*want);
                else Canvas2D::NoClip();
                clip = want;
                clipSet = true;
            }
            if (!transformSet) {
                Canvas2D::SetTransform(e.world);
                transformSet = true;
            }
            if (kind & kImage) DrawImage(static_cast<const Engine::Image&>(*comp), e);
            else if (kind & kText) {
                const auto& t = static_cast<const Engine::Text&>(*comp);
                text_.Draw(t, e.localRect, DrawColor(t, e));
            } else if (kind & kRaw) DrawRaw(static_cast<const Engine::RawImage&>(*comp), e);
            else if (kind & kParticles) DrawParticles(static_cast<const Engine::ParticleSystem&>(*comp), e);
            else if (kind & kSprite) DrawSpriteRenderer(static_cast<const Engine::SpriteRenderer&>(*comp), e);
            if (kind & kInput) {
                const auto& field = static_cast<const Engine::InputField&>(*comp);
                if (field.isFocused()) focused = &field;
            }
        }
        if (transformSet) ++elementsDrawn_;
    }
    Canvas2D::NoClip();
    if (focused) DrawCaret(*focused, frame);
    Canvas2D::EndFrame();
}

void CanvasRenderer::DrawImage(const Engine::Image& image, const Engine::UIElement& e) {
    const Color color = DrawColor(image, e);
    if (color.a <= 0.001f) return;
    Rect rect = e.localRect;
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
    particles_.clear();
    for (const Engine::Particle& particle : ps.particles()) {
        const Vector2 w = emitterScreen + (ps.WorldPosition(particle) - emitterWorld);
        const Color c = Times(particle.color, e.groupAlpha);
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

void CanvasRenderer::DrawCaret(const Engine::InputField& field, const Engine::UIFrame& frame) {
    // Blinks twice a second.
    if (std::fmod(time_, 1.0) >= 0.55) return;
    const Engine::Text* text = field.textComponent.get();
    if (!text) return;
    const Engine::UIElement* e = frame.Find(&text->object());
    if (!e) return;
    const Engine::TextLines& layout = text_.Layout(*text, {e->localRect.width, e->localRect.height});
    const float lineH = layout.lineHeight > 0 ? layout.lineHeight : text->fontSize * 1.2f;
    const std::size_t lines = std::max<std::size_t>(1, layout.lines.size());
    const Rect& local = e->localRect;
    const float top = CanvasText::BlockTop(*text, local, lineH * static_cast<float>(lines));
    const float fx = Engine::AnchorFractionX(text->alignment);
    const float lastW = layout.widths.empty() || text->text.empty() ? 0 : layout.widths.back();
    const float x = local.x + fx * (local.width - lastW) + lastW + 1;
    const float y = top - static_cast<float>(lines) * lineH;
    Color c = DrawColor(*text, *e);
    c.a = std::max(c.a, 0.8f);
    if (e->clipped) Canvas2D::Clip(e->clip);
    Canvas2D::SetTransform(e->world);
    Canvas2D::Shape({x, y + lineH * 0.15f, std::max(2.0f, text->fontSize * 0.08f), lineH * 0.7f}, 0, 0, false, c);
    Canvas2D::NoClip();
}

}  // namespace Web
