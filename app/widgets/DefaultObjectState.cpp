/*
 * Applies both scene lists once at start; an object named in both ends up hidden, because hiding
 * runs last.
 */
#include "app/widgets/DefaultObjectState.h"

#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Larkspur::Utility {

void DefaultObjectState::OnStart() { SetDefaultState(); }

void DefaultObjectState::SetDefaultState() {
    for (auto& o : activeObjects) o->SetActive(true);
    for (auto& o : inActiveObjects) o->SetActive(false);
    Engine::Log::Info("Default Object state set");
}

}  // namespace Larkspur::Utility
