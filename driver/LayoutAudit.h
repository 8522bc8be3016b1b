#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {
class EventSystem;
class Runtime;
class UIFrame;
}  // namespace Engine

namespace Driver {

// Looks at a screen as a reader and a finger would, in the UI frame the renderer draws, with
// sizes judged in the device's pixels (CSS pixels in a browser, the window's points on the
// desktop: the event system's pixelsPerUnit of them to a layout unit):
// - a text whose laid-out lines do not fit its rectangle, or that its mask clips (a text in a
//   scroll view is measured against the content it scrolls with, not the viewport);
// - two interactive controls, shown and not covered, whose hit areas overlap;
// - an interactive control whose hit area is smaller than 44 by 44 pixels;
// - a text drawn (after shrinking to fit) smaller than 13 pixels;
// - a text whose contrast with the colour drawn under it (the frame's graphics blended over
//   the screen colour) is below 4.5:1, or 3:1 for text of 24 pixels and more.
class LayoutAudit {
public:
    struct Violation {
        std::string path;  // the object's path from its scene root
        std::string what;
    };

    static constexpr float kMinTarget = 44;
    static constexpr float kContrast = 4.5f;
    static constexpr float kLargeContrast = 3.0f;
    static constexpr float kLargeText = 24;
    // Each side of the keyboard's focus ring: a band with this much against what it covers.
    static constexpr float kRingContrast = 3.0f;
    static constexpr float kMinTextSize = 13;

    // The screen of this runtime, at the pixels per unit of its event system.
    static std::vector<Violation> Run(const Engine::Runtime& runtime, const Engine::UIFrame& frame);
    static std::vector<Violation> Run(const Engine::UIFrame& frame, float pixelsPerUnit);
    // With the runtime's event system, also: a control the keyboard focused whose focus ring is
    // not drawn around it, or a side of the ring none of whose bands has kRingContrast against
    // what it covers.
    static void CheckFocusRing(const Engine::EventSystem& events, const Engine::UIFrame& frame,
                               std::vector<Violation>& out);

    // The contrast ratio of two opaque colours (1 to 21), from their relative luminance.
    static float Contrast(Engine::Color a, Engine::Color b);
    // What the screen shows at a point before the element at `before` is drawn: the screen
    // colour under the frame's plain graphics (images with no picture) that cover the point.
    static Engine::Color ColourUnder(const Engine::UIFrame& frame, std::size_t before, Engine::Vector2 point);
};

}  // namespace Driver
