#include "app/presentation/ChartTileColour.h"

#include "app/profiles/ProfileId.h"
#include "engine/ui/Image.h"

namespace Larkspur {

void ChartTileColour::OnUpdate() {
    auto* p = profile.get();
    auto* image = face.get();
    if (!p || !image) return;
    if (applied_ && p->profileColourId == shown_) return;
    shown_ = p->profileColourId;
    applied_ = true;
    Engine::Color c = p->colourConverter.GetColourFromHex(shown_);
    c = {Engine::Lerp(c.r, 1.0f, lighten), Engine::Lerp(c.g, 1.0f, lighten), Engine::Lerp(c.b, 1.0f, lighten), 1.0f};
    image->color = c;
}

}  // namespace Larkspur
