/*
 * Counts and logs clicks, raising the action once clicksToAction is reached.
 */
#include "app/widgets/RepeatClicksToAction.h"

#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Larkspur::Utility {

void RepeatClicksToAction::OnClick() {
    ++clicks;
    Engine::Log::Info("Clicked {0}: {1} times", object().name, clicks);
    if (clicks >= clicksToAction) {
        action.Raise();
        // Reset after the raise, so handlers still read the full count.
        clicks = 0;
    }
}

}  // namespace Larkspur::Utility
