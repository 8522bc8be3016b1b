#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace Larkspur::Utility {

// Converts between colour ids (upper-case hexadecimal text without "#", RRGGBBAA or RRGGBB)
// and screen colours, and makes random bright colours. Holds no state: components make their
// own.
class ColourConverter {
public:
    // Reads "#" + hexColour as an HTML hex colour (3, 4, 6 or 8 digits of either case).
    // Unreadable text gives opaque white; so does an id that already starts with "#".
    Engine::Color GetColourFromHex(std::string_view hexColour) const;

    // The 8-digit RRGGBBAA id of a colour, channels rounded halves to even and clamped.
    std::string GetHexFromColour(Engine::Color colour) const;

    // A 6-digit RRGGBB id of a random fully saturated, fully bright colour.
    std::string GenerateRandomColour() const;

    // The parsing step on its own: the colour of an HTML hex colour text ("#" and 3, 4, 6 or
    // 8 digits), or nothing when the text is unreadable.
    static std::optional<Engine::Color> ParseHtmlColour(std::string_view html);

    // One channel (0..1) as a byte: times 255, nearest integer with halves to even, clamped.
    static int ChannelToByte(float channel);

    // The 6-digit RRGGBB id of the colour of this hue (0..1) at full saturation and value.
    static std::string HexFromHue(float hue);
};

}  // namespace Larkspur::Utility
