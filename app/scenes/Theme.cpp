#include "app/scenes/Theme.h"

namespace Larkspur::Scenes {

void Theme::UseHighContrast(bool on) {
    if (on) {
        background = Rgb(0xFFFFFF);
        surface = Rgb(0xF0F0F0);  // a button or card stands apart from the white page
        surfaceAlt = Rgb(0xDEDEDE);
        primary = Rgb(0x8A2A12);  // white on it 9.4:1
        primaryDark = Rgb(0x6B1F0C);
        secondary = Rgb(0x00524C);  // white on it 9.3:1
        star = Rgb(0xFFB300);
        starEmpty = Rgb(0xD6D6D6);
        ink = Rgb(0x000000);
        inkSoft = Rgb(0x262626);
        onPrimary = Rgb(0xFFFFFF);
        success = Rgb(0x1E7B2E);
        danger = Rgb(0x9B0F2E);
        dangerDark = Rgb(0x5E0719);
        scrim = Rgb(0x000000, 0.75f);
        return;
    }
    background = Rgb(0xFFF6E9);
    surface = Rgb(0xFFFFFF);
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
