#include "app/scenes/Theme.h"

#include <array>
#include <cmath>

#include "app/widgets/LengthCounter.h"
#include "app/widgets/SwitchKnob.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Larkspur::Scenes {

namespace {

// The palette's colours in the order a colour is looked up for a picture: the surfaces first, so
// that white reads as a card (not as the text on a button) where both are white.
constexpr std::size_t kColours = 15;
using Palette = std::array<Engine::Color, kColours>;
Palette Current() {
    return {Theme::background, Theme::surface, Theme::surfaceAlt, Theme::primary, Theme::primaryDark,
            Theme::secondary,  Theme::star,    Theme::starEmpty,  Theme::success, Theme::danger,
            Theme::dangerDark, Theme::scrim,   Theme::ink,        Theme::inkSoft, Theme::onPrimary};
}
// For a text the inks come first, so that white reads as the text on a button.
constexpr std::array<std::size_t, kColours> kTextOrder = {12, 13, 14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::size_t, kColours> kPictureOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

bool Near(float a, float b) { return std::fabs(a - b) < 0.5f / 255; }
bool SameRgb(Engine::Color a, Engine::Color b) { return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b); }

// The colour of the new palette for one of the old, the one the builders would have chosen:
// the same colour with the same alpha first, else the same colour at the alpha it has.
Engine::Color Swap(Engine::Color c, const Palette& from, const Palette& to,
                   const std::array<std::size_t, kColours>& order) {
    for (std::size_t i : order)
        if (SameRgb(c, from[i]) && Near(c.a, from[i].a)) return to[i];
    for (std::size_t i : order)
        if (SameRgb(c, from[i])) return {to[i].r, to[i].g, to[i].b, c.a};
    return c;
}

}  // namespace

void Theme::Recolour(Engine::Runtime& runtime, bool highContrast) {
    if (highContrast == highContrast_) return;
    const Palette from = Current();
    UseHighContrast(highContrast);
    const Palette to = Current();
    Engine::Canvas::screenColor = background;
    for (auto* text : runtime.FindObjectsOfType<Engine::Text>(true))
        text->color = Swap(text->color, from, to, kTextOrder);
    for (auto* image : runtime.FindObjectsOfType<Engine::Image>(true)) {
        image->color = Swap(image->color, from, to, kPictureOrder);
    }
    for (auto* knob : runtime.FindObjectsOfType<Utility::SwitchKnob>(true)) {
        knob->onColour = Swap(knob->onColour, from, to, kPictureOrder);
        knob->offColour = Swap(knob->offColour, from, to, kPictureOrder);
    }
    for (auto* counter : runtime.FindObjectsOfType<Utility::LengthCounter>(true)) {
        counter->colour = Swap(counter->colour, from, to, kTextOrder);
        counter->fullColour = Swap(counter->fullColour, from, to, kTextOrder);
    }
    runtime.RequestFrame();
}

void Theme::UseHighContrast(bool on) {
    highContrast_ = on;
    if (on) {
        background = Rgb(0xFFFFFE);
        surface = Rgb(0xF0F0F0);  // a button or card stands apart from the white page
        surfaceAlt = Rgb(0xDEDEDE);
        primary = Rgb(0x8A2A12);  // white on it 9.4:1
        primaryDark = Rgb(0x6B1F0C);
        secondary = Rgb(0x00524C);  // white on it 9.3:1
        star = Rgb(0xFFB300);
        starEmpty = Rgb(0xD6D6D6);
        ink = Rgb(0x010101);
        inkSoft = Rgb(0x262626);
        onPrimary = Rgb(0xFFFFFF);
        success = Rgb(0x1E7B2E);
        danger = Rgb(0x9B0F2E);
        dangerDark = Rgb(0x5E0719);
        scrim = Rgb(0x010101, 0.75f);
        return;
    }
    background = Rgb(0xFFF6E9);
    surface = Rgb(0xFFFFFE);
    surfaceAlt = Rgb(0xFDEBD3);
    primary = Rgb(0xC8492B);
    primaryDark = Rgb(0xA63B22);
    secondary = Rgb(0x0F766E);
    star = Rgb(0xFFC93C);
    starEmpty = Rgb(0xF1E4D0);
    ink = Rgb(0x3D2C2E);
    inkSoft = Rgb(0x6E5E58);
    onPrimary = Rgb(0xFFFFFF);
    success = Rgb(0x6BCB77);
    danger = Rgb(0xC23A55);
    dangerDark = Rgb(0x8A2236);
    scrim = Rgb(0x3D2C2E, 0.55f);
}

}  // namespace Larkspur::Scenes
