/*
 * Turns catalogue entries into child objects of a holder, each carrying its icon id and shared
 * sprite, with From choosing which entries to offer by their lowest id.
 */
#include "app/icons/IconListBuilder.h"

#include <string>

#include "app/icons/IconId.h"
#include "engine/ui/Image.h"

namespace Larkspur::Icons {

std::vector<Engine::Ref<Engine::Object>> IconListBuilder::Build(Engine::Object& holder,
                                                                std::span<const IconPicture> icons) {
    std::vector<Engine::Ref<Engine::Object>> list;
    list.reserve(icons.size());
    for (const auto& icon : icons) {
        Engine::Object& entry = holder.AddChild(std::string(icon.name));
        entry.AddComponent<IconId>().iconId = icon.iconId;
        entry.AddComponent<Engine::Image>().sprite = IconCatalogue::SpriteOf(icon.iconId);
        list.emplace_back(entry);
    }
    return list;
}

// Keeps the catalogue's order: From(19) starts at the dog and leaves out ids 1 to 18, and a
// firstId past the last icon gives an empty list.
std::vector<IconPicture> IconListBuilder::From(int firstId) {
    std::vector<IconPicture> icons;
    for (const auto& icon : IconCatalogue::All())
        if (icon.iconId >= firstId) icons.push_back(icon);
    return icons;
}

}  // namespace Larkspur::Icons
