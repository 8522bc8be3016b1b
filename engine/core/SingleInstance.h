#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Engine {

// The set-up step of a component of which one lives at a time (a manager kept across scene
// loads, or one a scene built again brings a second time): the first one becomes `instance`; a
// later one says so in the log, destroys its object (or, with `objectToo` false, only itself)
// and returns false, and its set-up goes no further.
template <typename T>
bool KeepFirstInstance(Ref<T>& instance, T& self, bool objectToo = true) {
    if (instance && instance.get() != &self) {
        Log::Info("Found more than 1 instance of {0} in the scene. Destroying the newest one.", self.object().name);
        if (objectToo) self.runtime().Destroy(self.object());
        else self.runtime().Destroy(self);
        return false;
    }
    instance = &self;
    return true;
}

}  // namespace Engine
