#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Guides {

// Shows the set-up guide on the very first start, and whenever a control asks for it again.
// Whether it has been shown is one flag in the settings store ("hasGuideRan"). One per scene.
class FirstSetUpGuide : public Engine::Component {
public:
    // Set in the scene.
    Engine::Ref<Engine::Object> guidePanelGO;
    bool hasGuideRan = false;
    static const Engine::Ref<FirstSetUpGuide>& Instance;

    void OnCreate() override;
    void OnStart() override;

    void RunSetUpGuide();

private:
    static Engine::Ref<FirstSetUpGuide> instance_;
};

}  // namespace Larkspur::Guides
