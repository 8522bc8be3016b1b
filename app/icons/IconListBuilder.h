#pragma once
#include <span>
#include <vector>

#include "app/icons/IconCatalogue.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Larkspur::Icons {

// Builds icon entries for an icon manager's list from catalogue icons: one child of the holder
// per icon, in the given order, carrying an IconId and an image showing the icon.
class IconListBuilder {
public:
    static std::vector<Engine::Ref<Engine::Object>> Build(Engine::Object& holder, std::span<const IconPicture> icons);
    // Every catalogue icon whose id is at least firstId.
    static std::vector<IconPicture> From(int firstId);
};

}  // namespace Larkspur::Icons
