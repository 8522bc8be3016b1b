#pragma once
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFrame.h"

namespace Engine {

// What a component draws, found once per class so that a frame costs no failed casts.
struct DrawKind {
    enum : std::uint8_t { kImage = 1, kText = 2, kRaw = 4, kParticles = 8, kSprite = 16, kInput = 32 };
    static std::uint8_t Of(const Component& c);
};

// The colour a graphic is drawn in: its colour and tint, with the element's group alpha.
Color DrawColor(const Graphic& g, const UIElement& e);

// What a walk over the draw list met.
struct DrawWalk {
    int elementsDrawn = 0;
    const InputField* focused = nullptr;  // its caret is drawn last, over everything
};

// Walks a UI frame in draw order as a front end draws it, leaving out elements clipped to
// nothing: for each element with an enabled component that draws, painter.Element(e) once before
// the first of them, then painter.Draw(component, e) for each (an Image, Text, RawImage,
// ParticleSystem or SpriteRenderer, in the element's component order).
template <typename Painter>
DrawWalk WalkDrawList(const UIFrame& frame, Painter& painter) {
    DrawWalk walk;
    for (const UIElement& e : frame.elements()) {
        if (e.clipped && (e.clip.width <= 0 || e.clip.height <= 0)) continue;
        bool drew = false;
        for (const auto& c : e.object->components()) {
            const Component* comp = c.get();
            if (!comp->enabled() || !comp->alive()) continue;
            const std::uint8_t kind = DrawKind::Of(*comp);
            if (kind == 0) continue;
            if (!drew) painter.Element(e);
            drew = true;
            if (kind & DrawKind::kImage) painter.Draw(static_cast<const Image&>(*comp), e);
            else if (kind & DrawKind::kText) painter.Draw(static_cast<const Text&>(*comp), e);
            else if (kind & DrawKind::kRaw) painter.Draw(static_cast<const RawImage&>(*comp), e);
            else if (kind & DrawKind::kParticles) painter.Draw(static_cast<const ParticleSystem&>(*comp), e);
            else if (kind & DrawKind::kSprite) painter.Draw(static_cast<const SpriteRenderer&>(*comp), e);
            if (kind & DrawKind::kInput) {
                const auto& field = static_cast<const InputField&>(*comp);
                if (field.isFocused()) walk.focused = &field;
            }
        }
        if (drew) ++walk.elementsDrawn;
    }
    return walk;
}

}  // namespace Engine
