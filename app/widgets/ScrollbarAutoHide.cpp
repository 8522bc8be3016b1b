/*
 * Compares the handle's size with a full track each frame and switches the bar's object only on a
 * change.
 */
#include "app/widgets/ScrollbarAutoHide.h"

#include "engine/core/Object.h"

namespace Larkspur::Utility {

void ScrollbarAutoHide::OnUpdate() {
    Engine::Scrollbar* bar = scrollbar.get();
    if (!bar) return;
    const bool needed = bar->size() < 0.999f;
    if (bar->object().activeSelf() != needed) bar->object().SetActive(needed);
}

}  // namespace Larkspur::Utility
