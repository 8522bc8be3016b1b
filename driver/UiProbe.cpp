/*
 * Finds texts and controls through component lookups, searching downwards for a label and upwards
 * for the control that owns it.
 */
#include "driver/UiProbe.h"

#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Driver {

std::optional<std::string> UiProbe::TextOf(const Engine::Object& o) {
    if (auto* t = o.GetComponent<Engine::Text>()) return t->text;
    if (auto* f = o.GetComponent<Engine::InputField>()) return f->text();
    return std::nullopt;
}

std::optional<std::string> UiProbe::ShownTextOf(const Engine::Object& o) {
    // An empty own text still counts as an answer, so the children are searched only when there is
    // neither component.
    if (auto own = TextOf(o)) return own;
    if (auto* t = o.GetComponentInChildren<Engine::Text>()) return t->text;
    return std::nullopt;
}

// A destroyed selectable can still be found until the frame ends, so the climb goes past it.
Engine::Selectable* UiProbe::ControlOf(const Engine::Object& o) {
    for (const Engine::Object* p = &o; p; p = p->parent())
        if (auto* s = p->GetComponent<Engine::Selectable>(); s && s->alive()) return s;
    return nullptr;
}

}  // namespace Driver
