#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace Larkspur::Utility {

// Sizes a card to its text: a short text gets a small card, a long one a card as tall as
// allowed, in which the text scrolls. The card keeps its centre and width; its height is the
// text's height at the width it is laid out in plus what the card holds around it (header,
// buttons, margins), between a least and a most.
class CardFitsText : public Engine::Component {
public:
    Engine::Ref<Engine::Object> card;
    Engine::Ref<Engine::Text> text;
    float around = 0;       // the card's height that is not the text
    float sideMargins = 0;  // the card's width that is not the text
    float minHeight = 0;
    float maxHeight = 0;

    void OnUpdate() override;
    // Applies the size now (also done every frame).
    void Fit();
};

}  // namespace Larkspur::Utility
