/*
 * Polls the toggle and updates knob and track only when its value differs from the one last shown.
 */
#include "app/widgets/SwitchKnob.h"

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Utility {

void SwitchKnob::OnUpdate() {
    const Engine::Toggle* t = toggle.get();
    // shown_ covers a toggle that was missing on enabling: if off, it would match shownOn_'s
    // initial false.
    if (t && (!shown_ || t->isOn() != shownOn_)) Show();
}

void SwitchKnob::Show() {
    const Engine::Toggle* t = toggle.get();
    if (!t) return;
    shown_ = true;
    shownOn_ = t->isOn();
    if (auto* k = knob.get()) k->rect.anchoredPosition.x = shownOn_ ? travel : 0;
    if (auto* i = track.get()) i->color = shownOn_ ? onColour : offColour;
}

}  // namespace Larkspur::Utility
