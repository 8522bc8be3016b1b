#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur::Utility {

// A screen or pop-up that the back key closes, as its own back or close button does. The one
// shown last goes first; the back key's other uses wait until none is shown.
class CloseOnBack : public Engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // Hides the screen shown last that is still shown, if any; true when one was hidden.
    static bool CloseTopmost();

private:
    static std::vector<Engine::Ref<CloseOnBack>> shown_;
};

}  // namespace Larkspur::Utility
