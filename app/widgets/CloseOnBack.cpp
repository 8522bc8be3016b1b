#include "app/widgets/CloseOnBack.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace Larkspur::Utility {

std::vector<Engine::Ref<CloseOnBack>> CloseOnBack::shown_;

void CloseOnBack::OnEnable() { shown_.emplace_back(*this); }

void CloseOnBack::OnDisable() {
    std::erase_if(shown_, [this](const Engine::Ref<CloseOnBack>& r) { return !r || r.get() == this; });
}

bool CloseOnBack::CloseTopmost() {
    // A screen gone with its scene without saying so is passed over.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        CloseOnBack* screen = it->get();
        if (!screen || !screen->object().activeInHierarchy()) continue;
        screen->object().SetActive(false);
        return true;
    }
    return false;
}

}  // namespace Larkspur::Utility
