#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class CanvasGroup;
}

namespace Larkspur::Utility {

// Marks a pop-up that covers its screen (a scrim and a card). While one is shown, what floats
// over the screens (the navigation bar) steps aside, so that it covers no row of the pop-up.
class ModalPanel : public Engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // Whether any marked pop-up is shown now.
    static bool AnyOpen();
    // Raised whenever a marked pop-up is shown or hidden.
    static Engine::Event<> OnModalChanged;

private:
    static std::vector<Engine::Ref<ModalPanel>> open_;
};

// Hides its canvas group (no picture, no taps) while a marked pop-up is shown.
class HideWhileModal : public Engine::Component {
public:
    Engine::Ref<Engine::CanvasGroup> group;  // set in the scene

    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply();
    Engine::Subscription modalChanged_;
};

}  // namespace Larkspur::Utility
