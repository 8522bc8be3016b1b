#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Scrollbar.h"

namespace Larkspur::Utility {

// Shows a scroll view's scrollbar only while there is something to scroll: a handle as long as
// its track says nothing and hides the edge of the screen. Sits on an object that stays active
// (the scroll view), after its scroll rect, which sizes the handle every frame.
class ScrollbarAutoHide : public Engine::Component {
public:
    Engine::Ref<Engine::Scrollbar> scrollbar;

    void OnUpdate() override;
};

}  // namespace Larkspur::Utility
