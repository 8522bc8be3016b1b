#include "app/widgets/CloseOnBack.h"

#include <algorithm>
#include <functional>

#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace Larkspur::Utility {

std::vector<Engine::Ref<CloseOnBack>> CloseOnBack::shown_;

void CloseOnBack::OnEnable() {
    std::erase_if(shown_, [this](const Engine::Ref<CloseOnBack>& r) { return !r || r.get() == this; });
    shown_.emplace_back(*this);
}

void CloseOnBack::OnDisable() {
    std::erase_if(shown_, [this](const Engine::Ref<CloseOnBack>& r) { return !r || r.get() == this; });
}

Engine::Button* CloseOnBack::CloseButton() const {
    static constexpr const char* kNames[] = {"CloseButton", "CancelButton", "NoButton", "OkButton", "BackButton"};
    for (const char* name : kNames) {
        Engine::Button* found = nullptr;
        // Depth first, its own screen only: a pop-up shown inside it has a back key press of its own.
        std::function<void(Engine::Object&)> look = [&](Engine::Object& o) {
            for (int i = 0; i < o.childCount() && !found; ++i) {
                Engine::Object& child = *o.child(i);
                if (!child.activeSelf() || child.GetComponent<CloseOnBack>()) continue;
                if (child.name == name)
                    if (auto* b = child.GetComponent<Engine::Button>(); b && b->IsInteractable()) {
                        found = b;
                        return;
                    }
                look(child);
            }
        };
        look(object());
        if (found) return found;
    }
    return nullptr;
}

bool CloseOnBack::CloseTopmost() {
    // A screen gone with its scene without saying so is passed over.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        CloseOnBack* screen = it->get();
        if (!screen || !screen->object().activeInHierarchy()) continue;
        if (Engine::Button* button = screen->CloseButton()) {
            button->Press();  // as a tap: what guards it (a parent's PIN) asks first
            return true;
        }
        if (screen->closesOnlyByButton) return false;
        if (auto* anim = screen->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
        else screen->object().SetActive(false);
        return true;
    }
    return false;
}

}  // namespace Larkspur::Utility
