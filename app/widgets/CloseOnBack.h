#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
class Object;
}  // namespace Engine

namespace Larkspur::Utility {

// A screen or pop-up that the back key closes, as its own back or close button does: the back
// key clicks the first of its shown buttons named "CloseButton", "CancelButton", "NoButton",
// "OkButton" or "BackButton" (so what that button does on closing is done), and hides it where it
// has none (unless closesOnlyByButton: a PIN screen that must be answered). The one shown last
// goes first; the back key's other uses wait until none is shown.
class CloseOnBack : public Engine::Component {
public:
    bool closesOnlyByButton = false;

    void OnEnable() override;
    void OnDisable() override;

    // Closes the screen shown last that is still shown, if any; true when one was closed. A
    // topmost screen that only its button closes, and shows none now, closes nothing.
    static bool CloseTopmost();
    // The button the back key clicks for this screen, if it shows one.
    Engine::Button* CloseButton() const;

private:
    static std::vector<Engine::Ref<CloseOnBack>> shown_;
};

}  // namespace Larkspur::Utility
