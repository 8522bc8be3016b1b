#pragma once
#include <cstdint>
#include <vector>

#include "web/CanvasText.h"

namespace Engine {
class Image;
class InputField;
class ParticleSystem;
class RawImage;
class Runtime;
class SpriteRenderer;
struct UIElement;
class UIFrame;
}  // namespace Engine

namespace Web {

// Draws the active UI of a runtime in draw order (the UI frame, as the window's renderer does)
// through the page's canvas: images in their colour with the rounded-corner material or their
// emoji, texts, raw images through their texture rectangle, sprite renderers, particles and the
// caret of the focused input field; everything under a rect mask clipped to its viewport.
class CanvasRenderer {
public:
    explicit CanvasRenderer(CanvasText& text) : text_(text) {}

    void Draw(const Engine::Runtime& runtime);
    int elementsDrawn() const { return elementsDrawn_; }

private:
    void DrawImage(const Engine::Image& image, const Engine::UIElement& e);
    void DrawRaw(const Engine::RawImage& raw, const Engine::UIElement& e);
    void DrawParticles(const Engine::ParticleSystem& ps, const Engine::UIElement& e);
    void DrawSpriteRenderer(const Engine::SpriteRenderer& sr, const Engine::UIElement& e);
    void DrawCaret(const Engine::InputField& field, const Engine::UIFrame& frame);

    CanvasText& text_;
    std::vector<float> particles_;
    int elementsDrawn_ = 0;
    double time_ = 0;
};

}  // namespace Web
