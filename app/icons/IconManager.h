#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {
class Image;
struct Sprite;
}  // namespace Engine

namespace Larkspur::Icons {

// Holds an icon list (entries carrying an IconId and an image whose picture is the icon),
// tells its listeners which icon the parent picked, and closes the selection panel.
// A scene may hold several, each with its own list and event.
class IconManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Object>> IconList;
    std::vector<Engine::Ref<Engine::Object>> toShow;
    std::vector<Engine::Ref<Engine::Object>> toHide;
    Engine::Event<int> SelectedIconIdEvent;

    void SelectedIconId(int _iconId);
    void CloseSelectionPanel();

    // The icon lookup: the image of the last entry of IconList whose id is _iconId, or nullptr
    // when none matches (ids below 1 never match). Callers that find none keep their picture.
    Engine::Image* FindIconImage(int _iconId) const;
    // The picture of that entry; false (and the target untouched) when no entry matches.
    bool TryGetIconSprite(int _iconId, std::shared_ptr<Engine::Sprite>& sprite) const;
    // Shows the icon of _iconId on an image; leaves the image as it was when none matches.
    bool AssignIconSprite(int _iconId, Engine::Image& image) const;
};

}  // namespace Larkspur::Icons
