/*
 * Relays a picked icon id to the event's listeners, closes the selection by switching objects on
 * and off, and looks icons up by id. The two sprite methods go through FindIconImage, so they
 * share its rules for low ids and duplicates.
 */
#include "app/icons/IconManager.h"

#include "app/audio/SoundManager.h"
#include "app/icons/IconId.h"
#include "engine/store/Log.h"
#include "engine/ui/Image.h"

namespace Larkspur::Icons {

void IconManager::SelectedIconId(int _iconId) {
    if (SelectedIconIdEvent.Count() > 0) SelectedIconIdEvent.Raise(_iconId);
    Engine::Log::Info("SelectedIconId: " + std::to_string(_iconId));
    CloseSelectionPanel();
}

void IconManager::CloseSelectionPanel() {
    // Hiding comes first, so an object listed in both toHide and toShow ends up active.
    for (const auto& o : toHide)
        if (auto* p = o.get()) p->SetActive(false);
    for (const auto& o : toShow)
        if (auto* p = o.get()) p->SetActive(true);
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
}

Engine::Image* IconManager::FindIconImage(int _iconId) const {
    if (_iconId < 1) return nullptr;
    Engine::Image* found = nullptr;
    // The whole list is walked: when two entries share an id, the later one wins.
    for (const auto& entry : IconList) {
        const Engine::Object* o = entry.get();
        if (!o) continue;
        const auto* id = o->GetComponent<IconId>();
        if (!id || id->iconId != _iconId) continue;
        if (auto* image = o->GetComponent<Engine::Image>()) found = image;
    }
    return found;
}

bool IconManager::TryGetIconSprite(int _iconId, std::shared_ptr<Engine::Sprite>& sprite) const {
    const Engine::Image* image = FindIconImage(_iconId);
    if (!image) return false;
    // An entry whose image has no sprite still counts as found: the target becomes null and the
    // result is true.
    sprite = image->sprite;
    return true;
}

bool IconManager::AssignIconSprite(int _iconId, Engine::Image& image) const {
    return TryGetIconSprite(_iconId, image.sprite);
}

}  // namespace Larkspur::Icons
