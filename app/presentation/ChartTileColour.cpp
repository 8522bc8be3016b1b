/*
 * Each frame this compares the chart's colour id with the one last applied and, only when it
 * differs, parses it, lightens it and colours the tile's face and name to suit.
 */
#include "app/presentation/ChartTileColour.h"

#include "app/presentation/ReadableText.h"
#include "app/profiles/ProfileId.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Larkspur {

void ChartTileColour::OnUpdate() {
    auto* p = profile.get();
    auto* image = face.get();
    if (!p || !image) return;
    // An empty id equals the initial shown_, so applied_ is what lets the first pass through.
    if (applied_ && p->profileColourId == shown_) return;
    shown_ = p->profileColourId;
    applied_ = true;
    Engine::Color c = p->colourConverter.GetColourFromHex(shown_);
    c = {Engine::Lerp(c.r, 1.0f, lighten), Engine::Lerp(c.g, 1.0f, lighten), Engine::Lerp(c.b, 1.0f, lighten), 1.0f};
    // The chart's name on its face reads in any colour the family chose.
    if (auto* name = p->nameText.get()) {
        // The name's original colour is kept once; later passes would otherwise take an already
        // adjusted colour as the dark choice.
        if (!nameColourKept_) {
            nameDark_ = name->color;
            nameColourKept_ = true;
        }
        const auto readable = ReadableText::On(c, nameDark_, Engine::Color::White());
        c = readable.background;
        name->color = readable.text;
    }
    image->color = c;
}

}  // namespace Larkspur
