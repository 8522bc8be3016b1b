#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include <SDL.h>

#include "desktop/Painter.h"
#include "desktop/SdlHandles.h"
#include "desktop/ShapeMesh.h"
#include "desktop/TextRenderer.h"

namespace Engine {
class Component;
class Image;
class InputField;
class ParticleSystem;
class RawImage;
class Runtime;
class SpriteRenderer;
struct UIElement;
class UIFrame;
}  // namespace Engine

namespace Desktop {

// Draws the active UI of a runtime in draw order (UIFrame): images in their colour with their
// sprite or the rounded-corner material, texts, raw images through their texture rectangle,
// sprite renderers, particles, the caret of the focused input field; everything under a rect
// mask is clipped to its viewport.
class UiRenderer {
public:
    UiRenderer(SDL_Renderer* renderer, TextRenderer& text);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(const Engine::Runtime& runtime, Painter& painter);
    // Elements drawn in the last frame.
    int elementsDrawn() const { return elementsDrawn_; }

    // Textures by name: a BMP file (its path), else a built-in pattern by that name.
    SDL_Texture* TextureNamed(const std::string& name, int* w = nullptr, int* h = nullptr);

private:
    void DrawImage(Painter& p, const Engine::Image& image, const Engine::UIElement& e);
    void DrawRaw(Painter& p, const Engine::RawImage& raw, const Engine::UIElement& e);
    void DrawParticles(Painter& p, const Engine::ParticleSystem& ps, const Engine::UIElement& e);
    void DrawSpriteRenderer(Painter& p, const Engine::SpriteRenderer& sr, const Engine::UIElement& e);
    void DrawCaret(Painter& p, const Engine::InputField& field, const Engine::UIFrame& frame);
    void DrawEmoji(Painter& p, const std::string& emoji, const Engine::Rect& rect, const Engine::Matrix2D& world,
                   Engine::Color color);
    SDL_Texture* DiscTexture();

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    ShapeMesh mesh_;
    TextureHandle disc_;
    struct Loaded {
        TextureHandle texture;
        int w = 0, h = 0;
    };
    std::map<std::string, Loaded> textures_;
    int elementsDrawn_ = 0;
    double time_ = 0;
};

}  // namespace Desktop
