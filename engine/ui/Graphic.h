#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawStateHash.h"

namespace Engine {

// Something the renderer draws in its object's rectangle. The colour is the graphic's own;
// the tint is set by a selectable that uses this graphic to show its state (pressed, disabled).
// A raycast target takes part in hit testing.
class Graphic : public Component {
public:
    Color color = Color::White();
    Color tint = Color::White();
    bool raycastTarget = true;

    // Colour times tint, with the alpha of the enclosing canvas groups folded in.
    Color DrawColor() const;
    float EffectiveAlpha() const;
    // Adds what the renderer draws of it (colour and tint here; a subclass adds its own).
    virtual void AddDrawState(DrawStateHash& hash) const;
};

}  // namespace Engine
