/*
 * Connects a component to the runtime through its owning object: enabled changes go to the
 * runtime's enable and disable steps, while delayed calls and routines go to its scheduler, with
 * this component passed as their owner.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Engine {

// Needs object_, which Object::AddComponent sets only after construction, so a component's
// constructor cannot use this or the scheduler calls below.
Runtime& Component::runtime() const { return object_->runtime(); }

// typeid on *this gives the most derived class, and the text after the last "::" is kept:
// "Engine::Toggle" becomes "Toggle". If demangling fails, the mangled name is used instead.
std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence the std::free deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = (status == 0 && demangled) ? demangled.get() : mangled;
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

void Component::SetEnabled(bool enabled) {
    if (enabledSelf_ == enabled) return;
    enabledSelf_ = enabled;
    if (object_) runtime().NoteStructureChanged();
    // Before creation or under an inactive object only the flag changes; no enable or disable step
    // runs.
    if (!alive() || !created_ || !object_->activeInHierarchy()) return;
    if (enabled) runtime().EnableComponent(*this);
    else runtime().DisableComponent(*this);
}

// Follows whether OnEnable has run, not the enabled flag alone.
bool Component::isActiveAndEnabled() const { return alive() && enableCalled_; }

void Component::Invoke(const std::string& name, double delay, std::function<void()> call) {
    runtime().scheduler().Invoke(*this, name, delay, std::move(call));
}

void Component::CancelInvoke() { runtime().scheduler().CancelInvoke(*this); }
void Component::CancelInvoke(const std::string& name) { runtime().scheduler().CancelInvoke(*this, name); }
bool Component::IsInvoking(const std::string& name) const { return runtime().scheduler().IsInvoking(*this, name); }

RoutineId Component::StartRoutine(Routine routine) {
    // A refused start returns 0.
    if (!alive()) return 0;
    if (!object_->activeInHierarchy()) {
        Log::Warning("Routine couldn't be started because the object '" + Printable(object_->name) + "' is inactive");
        return 0;
    }
    return runtime().scheduler().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { runtime().scheduler().StopRoutine(id); }
void Component::StopAllRoutines() { runtime().scheduler().StopRoutines(*this); }

}  // namespace Engine
