#pragma once
#include "engine/core/Component.h"

namespace Larkspur {

// A button that loads one fixed scene at once, without the scene handler.
class SwitchScenes : public Engine::Component {
public:
    int sceneNum = 0;

    void OnStart() override;
    void Press();
};

}  // namespace Larkspur
