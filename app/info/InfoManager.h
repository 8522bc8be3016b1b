#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
class Text;
class Scrollbar;
}  // namespace Engine

namespace Larkspur::Info {

// The scene's information panel: a header and a scrolling text. Warnings, tooltips and other
// information all show through it. One per scene.
class InfoManager : public Engine::Component {
public:
    Engine::Ref<Engine::Object> infoPanel;  // found by the tag "InfoPanel" when not set
    Engine::Ref<Engine::Text> infoHeader;
    Engine::Ref<Engine::Text> infoContent;
    Engine::Ref<Engine::Scrollbar> infoVerticalScrollbar;

    static Engine::Ref<InfoManager> Instance;

    void OnCreate() override;

    void DisplayInfo(const std::string& _infoText, const std::string& _headerText);
    void HideInfoPanel();
};

}  // namespace Larkspur::Info
