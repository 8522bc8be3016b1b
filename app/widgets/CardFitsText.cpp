#include "app/widgets/CardFitsText.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectLayout.h"

namespace Larkspur::Utility {

void CardFitsText::OnUpdate() { Fit(); }

void CardFitsText::Fit() {
    if (!card || !text) return;
    Engine::Object& c = *card;
    const float width = Engine::RectLayout::LocalRect(c).width - sideMargins;
    if (width <= 0) return;
    const float wanted = text->PreferredSize(width).y + around;
    float height = std::round(std::clamp(wanted, minHeight, std::max(minHeight, maxHeight)));
    // Never taller than the screen it is on (a phone on its side), with a margin.
    if (const Engine::Object* parent = c.parent()) {
        constexpr float kMargin = 8;
        height = std::min(height, std::max(0.0f, Engine::RectLayout::Size(*parent).y - 2 * kMargin));
    }
    // Anchored at one height (its centre), so the size is the card's own height.
    const float anchorMid = (c.rect.anchorMin.y + c.rect.anchorMax.y) / 2;
    if (c.rect.anchorMin.y != anchorMid || c.rect.anchorMax.y != anchorMid) {
        c.rect.anchorMin.y = c.rect.anchorMax.y = anchorMid;
        c.rect.pivot.y = 0.5f;
        c.rect.anchoredPosition.y = 0;
    }
    if (std::fabs(c.rect.sizeDelta.y - height) > 0.5f) c.rect.sizeDelta.y = height;
}

}  // namespace Larkspur::Utility
