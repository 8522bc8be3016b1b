#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
struct Sprite;
}  // namespace Engine

namespace Larkspur::Icons {

class IconPopulator;

// One icon button of the selection grid: shows its icon and reports its id when tapped.
class IconSelector : public Engine::Component {
public:
    Engine::Ref<IconPopulator> iconPopulator;  // the populator among its parents
    Engine::Ref<Engine::Button> iconButton;    // the first button among its children
    std::shared_ptr<Engine::Sprite> iconSprite;
    int IconId = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    // Shows iconSprite on the images tagged "Icon" among the direct children of its first child.
    void AssignSprite();
    // Reports this button's id to the icon manager.
    void SelectImage();

private:
    Engine::Subscription click_;
};

}  // namespace Larkspur::Icons
