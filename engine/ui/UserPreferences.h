#pragma once
#include "engine/core/Event.h"

namespace Engine {

// What the person has asked for: less motion (a short fade where the app would fly or pulse),
// more contrast (the high-contrast palette), larger text (a scale for every text, 1 to 2).
// Two sources agree: the system's (the page sets it from the browser's media queries and font
// size) and the app's own settings (the desktop's); each preference holds when either asks,
// and the larger text scale wins. Screens built afterwards follow them.
class UserPreferences {
public:
    static bool ReducedMotion() { return system_.reducedMotion || chosen_.reducedMotion; }
    static bool HighContrast() { return system_.highContrast || chosen_.highContrast; }
    static float TextScale() { return system_.textScale > chosen_.textScale ? system_.textScale : chosen_.textScale; }

    struct Values {
        bool reducedMotion = false;
        bool highContrast = false;
        float textScale = 1;  // clamped to 1..2 when set
    };
    static void SetSystem(Values values);
    static void SetChosen(Values values);
    // Raised after a change of what holds.
    static Event<> changed;

private:
    static void Set(Values& slot, Values values);
    static Values system_;
    static Values chosen_;
};

}  // namespace Engine
