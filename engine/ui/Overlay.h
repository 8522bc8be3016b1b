#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {

class Selectable;

// Marks a pop-up, dialog or panel shown over a screen. While shown, the topmost overlay (the one
// drawn last) keeps all input inside itself: taps and scrolls outside it reach nothing, the
// keyboard focus moves only among its controls, and typed text and keys go nowhere else (see
// EventSystem). An overlay inside another one is above it while both are shown. One that comes up
// while the keyboard moves the focus takes the focus; the focus comes back when it goes.
class Overlay : public Component {
public:
    // Pressed by Enter while the overlay is the topmost one and the focused control takes no
    // Enter of its own (or nothing has the focus).
    Ref<Selectable> defaultButton;
    // Pressed by the back key (Escape) while the overlay is the topmost one; without one, the
    // back key goes on to the rest of the app.
    Ref<Selectable> cancelButton;
    // Without a cancel button: whether the back key hides the overlay's object (else the back key
    // goes on to the rest of the app).
    bool hideOnBack = false;
    // Where the focus goes when the overlay comes up while the keyboard is in use; without it, the
    // overlay's first control in reading order.
    Ref<Selectable> initialFocus;
};

}  // namespace Engine
