/*
 * Reduces interactability, pointer flags and selection to one state and writes that state's colour
 * to the target graphic. Pointer and selection callbacks update their flag, then refresh the tint.
 * Select only asks the event system; the flag used for tinting changes in OnSelect and OnDeselect.
 * Arrow navigation compares the centres of elements on the screen.
 */
#include "engine/ui/Selectable.h"

#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && alive() && isActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(object());
}

bool Selectable::IsSelected() const {
    const EventSystem* es = EventSystem::Of(runtime());
    return es && es->selectedObject() == &object();
}

Selectable::State Selectable::currentState() const { return StateFor(IsInteractable()); }

// The order of the tests decides when several hold. A pressed element the pointer has left is no
// longer Pressed, but becomes so again if the pointer returns before the release.
Selectable::State Selectable::StateFor(bool interactableNow) const {
    if (!interactableNow) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (selected_) return State::Selected;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::Of(runtime())) es->SetSelectedObject(&object());
}

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic = object().GetComponent<Graphic>();
    UpdateTint();
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    // Cleared so that an old press or hover does not show after enabling again. The selected flag
    // is kept, since only the selection callbacks change it.
    pointerDown_ = false;
    pointerInside_ = false;
    UpdateTint();
}

void Selectable::UpdateTint() { UpdateTint(CanvasGroup::GroupsAllowInteraction(object())); }

void Selectable::UpdateTint(bool groupsAllowInteraction) {
    Graphic* g = targetGraphic.get();
    // With colorTint off, the graphic keeps whatever tint it was given.
    if (!g || !colorTint) return;
    switch (StateFor(interactable && isActiveAndEnabled() && groupsAllowInteraction)) {
        case State::Normal: g->tint = colors.normalColor; break;
        case State::Highlighted: g->tint = colors.highlightedColor; break;
        case State::Pressed: g->tint = colors.pressedColor; break;
        case State::Selected: g->tint = colors.selectedColor; break;
        case State::Disabled: g->tint = colors.disabledColor; break;
    }
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable() && navigation.mode != Navigation::Mode::None) Select();
    // Set even when interaction is not allowed; StateFor tests that first, so the element still
    // shows as Disabled.
    pointerDown_ = true;
    UpdateTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
    UpdateTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    UpdateTint();
}

void Selectable::OnSelect() {
    selected_ = true;
    UpdateTint();
}

void Selectable::OnDeselect() {
    selected_ = false;
    UpdateTint();
}

Selectable* Selectable::FindInDirection(Vector2 dir, const Ref<Selectable>& explicitTarget) const {
    using Mode = Navigation::Mode;
    switch (navigation.mode) {
        case Mode::None: return nullptr;
        // Returned as set, without the checks made below: it may be null or not interactable.
        case Mode::Explicit: return explicitTarget.get();
        case Mode::Horizontal:
            // A Horizontal element has no neighbour up or down; Vertical likewise refuses left and
            // right.
            if (dir.y != 0) return nullptr;
            break;
        case Mode::Vertical:
            if (dir.x != 0) return nullptr;
            break;
        case Mode::Automatic: break;
    }
    // The nearest element the focus can go to whose centre lies ahead, sideways offsets counting
    // double (with an event system: shown, not covered, inside the topmost overlay).
    const Vector2 from = RectLayout::WorldCenter(object());
    const EventSystem* events = EventSystem::Of(runtime());
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : runtime().FindObjectsOfType<Selectable>()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == Mode::None) continue;
        if (events && !events->CanFocus(*s)) continue;
        const Vector2 to = RectLayout::WorldCenter(s->object());
        const Vector2 d = to - from;
        const float ahead = d.x * dir.x + d.y * dir.y;
        // Drops elements behind this one and those exactly level with it.
        if (ahead <= 0) continue;
        // The length of the offset across the direction, as `dir` is a unit vector. Going right,
        // an element 100 ahead and 20 aside scores 140 and beats one 90 ahead and 40 aside, which
        // scores 170.
        const float side = std::fabs(d.x * dir.y - d.y * dir.x);
        const float score = ahead + 2 * side;
        // On equal scores the element found first stays.
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

}  // namespace Engine
