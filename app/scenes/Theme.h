#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace Engine {
class Runtime;
}

namespace Larkspur::Scenes {

constexpr Engine::Color Rgb(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// The look of the app: a warm, calm palette with one bright accent for stars, large type and
// soft rounded tiles, readable at arm's length. The colours are set before a scene is built
// (the normal palette or the high-contrast one) and read while it is built. Within a palette
// each colour is its own, and none is plain white or black (a card is a step off white, which
// no eye sees): what a screen shows in a colour of one palette can be given the same colour of
// the other (Recolour).
struct Theme {
    static inline Engine::Color background = Rgb(0xFFF6E9);  // cream paper
    static inline Engine::Color surface = Rgb(0xFFFFFE);     // cards and panels
    static inline Engine::Color surfaceAlt = Rgb(0xFDEBD3);  // sunken areas, rows
    static inline Engine::Color primary = Rgb(0xC8492B);     // deep coral: main actions (white on it 4.7:1)
    static inline Engine::Color primaryDark = Rgb(0xA63B22);
    static inline Engine::Color secondary = Rgb(0x0F766E);  // deep teal: secondary actions (white on it 5.5:1)
    static inline Engine::Color star = Rgb(0xFFC93C);       // sunshine: stars and rewards
    static inline Engine::Color starEmpty = Rgb(0xF1E4D0);  // an empty star cell
    static inline Engine::Color ink = Rgb(0x3D2C2E);        // text
    static inline Engine::Color inkSoft = Rgb(0x6E5E58);    // secondary text (5.8:1 on the paper)
    static inline Engine::Color onPrimary = Rgb(0xFFFFFF);  // text on coloured buttons
    static inline Engine::Color success = Rgb(0x6BCB77);
    static inline Engine::Color danger = Rgb(0xC23A55);
    static inline Engine::Color dangerDark = Rgb(0x8A2236);    // a hold-to-delete bar filling up
    static inline Engine::Color scrim = Rgb(0x3D2C2E, 0.55f);  // behind pop-ups

    // The palette for more contrast (the person's preference): black on white, darker actions,
    // every text 7:1 or more on what it is drawn on. Scenes built afterwards use it.
    static void UseHighContrast(bool on);
    static bool highContrastInUse() { return highContrast_; }
    // The palette changed under the screens on show: UseHighContrast, and every picture and
    // text of the running scenes (the hidden ones too) drawn in a colour of the old palette
    // takes the same colour of the new one, as a screen built afresh would have it.
    static void Recolour(Engine::Runtime& runtime, bool highContrast);

    // Type sizes in layout units, which are the device's own pixels (CSS pixels on a phone):
    // body text and names at 16, nothing under 13 even after a long text shrank to fit.
    static constexpr float titleSize = 28;
    static constexpr float headingSize = 22;
    static constexpr float bodySize = 16;
    static constexpr float smallSize = 14;
    static constexpr float minTextSize = 13;
    // What a finger needs: no control smaller than 44 by 44; buttons of a line of text are 48 high.
    static constexpr float minTarget = 44;
    static constexpr float buttonHeight = 48;
    // The navigation bar's tab, in the top left corner of every screen it is on (its arrows are
    // three lines with a line between each pair): the screens keep that corner clear of it.
    // Their first line is as high as a tall button, level with the tab's top.
    static constexpr float navTabWidth = 48;
    static constexpr float navTabHeight = 112;
    static constexpr float navTabTop = 8;
    static constexpr float firstLineHeight = 56;
    // Where the screens' content may start across, beside the tab.
    static constexpr float besideNavTab = navTabWidth + 4;
    // Margins at the screen's edges and between controls.
    static constexpr float margin = 8;
    static constexpr float gap = 4;

    // Font roles the renderer maps to faces: a friendly heading face and a very legible body.
    static constexpr const char* headingFont = "heading";
    static constexpr const char* bodyFont = "body";
    static constexpr const char* emojiFont = "emoji";

    // Corner radius of tiles, as a fraction of the shorter side.
    static constexpr float tileRadius = 0.22f;
    static constexpr float buttonRadius = 0.5f;

private:
    static inline bool highContrast_ = false;
};

}  // namespace Larkspur::Scenes
