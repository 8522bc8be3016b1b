#pragma once
#include "app/icons/IconManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace Larkspur::Icons {

// Fills its object (a grid) with one icon button per entry of its icon manager's list, in list
// order, once before its first frame. Forwards a picked id to the icon manager.
class IconPopulator : public Engine::Component {
public:
    Engine::Ref<IconManager> iconManager;
    // The icon button template; its root carries an IconSelector.
    Engine::Template iconSelectionGO;

    void OnCreate() override;
    void OnStart() override;

    void Populate();
    void GetSelectedIconId(int _iconId);
};

}  // namespace Larkspur::Icons
