/*
 * Keeps a static list of enabled pop-ups and raises an event on each change; HideWhileModal
 * listens and asks AnyOpen() anew instead of counting.
 */
#include "app/widgets/ModalPanel.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace Larkspur::Utility {

Engine::Event<> ModalPanel::OnModalChanged;
std::vector<Engine::Ref<ModalPanel>> ModalPanel::open_;

void ModalPanel::OnEnable() {
    // Listed before the event goes out, so that listeners already find this panel open.
    open_.emplace_back(*this);
    OnModalChanged.Raise();
}

void ModalPanel::OnDisable() {
    // With two pop-ups open, closing one leaves the other listed, and the hidden group stays
    // hidden.
    std::erase_if(open_, [this](const Engine::Ref<ModalPanel>& r) { return !r || r.get() == this; });
    OnModalChanged.Raise();
}

bool ModalPanel::AnyOpen() {
    // A panel gone with its scene without saying so counts for nothing.
    return std::any_of(open_.begin(), open_.end(),
                       [](const Engine::Ref<ModalPanel>& r) { return r && r->object().activeInHierarchy(); });
}

void HideWhileModal::OnEnable() {
    if (!modalChanged_) modalChanged_ = ModalPanel::OnModalChanged.SubscribeScoped([this] { Apply(); });
    // A pop-up may have come or gone while this was disabled and unsubscribed, so the state is
    // read now.
    Apply();
}

void HideWhileModal::OnDisable() { modalChanged_.Reset(); }

void HideWhileModal::Apply() {
    Engine::CanvasGroup* g = group.get();
    if (!g) return;
    const bool hide = ModalPanel::AnyOpen();
    g->alpha = hide ? 0.0f : 1.0f;
    g->interactable = !hide;
    g->blocksRaycasts = !hide;
}

}  // namespace Larkspur::Utility
