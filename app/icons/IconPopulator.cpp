/*
 * Turns the manager's icon list into buttons under this object: for each entry it instantiates the
 * template, then hands the entry's id and sprite to the button's IconSelector. The selector later
 * reports a tap straight to the manager found through this component.
 */
#include "app/icons/IconPopulator.h"

#include "app/icons/IconId.h"
#include "app/icons/IconSelector.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/ui/Image.h"

namespace Larkspur::Icons {

void IconPopulator::OnCreate() {
    if (!iconManager) Engine::Log::Error("Icon Manager not set on Icon Populator");
}

void IconPopulator::OnStart() { Populate(); }

void IconPopulator::Populate() {
    IconManager* manager = iconManager.get();
    if (!manager) return;  // already reported when created
    for (const auto& entryRef : manager->IconList) {
        const Engine::Object* entry = entryRef.get();
        if (!entry) continue;
        const auto* id = entry->GetComponent<IconId>();
        const auto* image = entry->GetComponent<Engine::Image>();
        Engine::Object& button = runtime().Instantiate(iconSelectionGO, object(), entry->name);
        // Keeps the grid in list order, whatever children it already has.
        button.SetAsLastSibling();
        auto* selector = button.GetComponent<IconSelector>();
        if (!selector) {
            Engine::Log::Error("Icon button template has no Icon Selector");
            continue;
        }
        // An entry without an IconId gets 0, an id that FindIconImage never matches.
        selector->IconId = id ? id->iconId : 0;
        selector->iconSprite = image ? image->sprite : nullptr;
    }
}

void IconPopulator::GetSelectedIconId(int _iconId) { iconManager->SelectedIconId(_iconId); }

}  // namespace Larkspur::Icons
