/*
 * Runs one icon button. Creation finds the button and the populator around it, enabling ties the
 * tap to SelectImage, and starting paints the sprite that IconPopulator stored here. A tap goes
 * through the populator to its icon manager with this button's id.
 */
#include "app/icons/IconSelector.h"

#include <exception>

#include "app/icons/IconPopulator.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Larkspur::Icons {

void IconSelector::OnCreate() {
    iconButton = object().GetComponentInChildren<Engine::Button>();
    iconPopulator = object().GetComponentInParent<IconPopulator>();
}

void IconSelector::OnStart() { AssignSprite(); }

void IconSelector::OnEnable() {
    // Relies on iconButton having been found in OnCreate; without a button nothing is subscribed.
    if (auto* button = iconButton.get()) click_ = button->onClick.SubscribeScoped([this] { SelectImage(); });
}

void IconSelector::OnDisable() { click_.Reset(); }

void IconSelector::AssignSprite() {
    // child(0) below needs at least one child.
    if (object().childCount() == 0) return;
    for (Engine::Object* child : object().child(0)->children()) {
        if (child->tag != "Icon") continue;
        if (auto* image = child->GetComponent<Engine::Image>()) image->sprite = iconSprite;
    }
    // The picture is the button's only word: a screen reader says the icon's name.
    if (auto* button = iconButton.get(); button && iconSprite && !iconSprite->name.empty()) {
        // An Accessible already there is reused, so calling AssignSprite again renames it and adds
        // no second one.
        auto* named = button->object().GetComponent<Engine::Accessible>();
        if (!named) named = &button->object().AddComponent<Engine::Accessible>();
        named->name = Engine::TrC("icon", iconSprite->name.c_str());
    }
}

void IconSelector::SelectImage() {
    try {
        iconPopulator->iconManager->SelectedIconId(IconId);
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("Icon Populator not set on Icon Selector. Exception: ") + e.what());
    }
}

}  // namespace Larkspur::Icons
