#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Scenes {

// The back key: in the main scene it asks whether to close the app; elsewhere it goes back to
// the main scene.
class CloseAppHandler : public Engine::Component {
public:
    bool backButtonPressed = false;
    Engine::Ref<Engine::Object> closeButton;  // confirms closing; shown with the warning

    void OnUpdate() override;
    void QuitApplication();
    void ResetPressedState();
};

}  // namespace Larkspur::Scenes
