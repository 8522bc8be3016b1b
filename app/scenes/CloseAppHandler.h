#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
}

namespace Larkspur::Scenes {

// The back key: it closes the screen or pop-up shown last (Utility::CloseOnBack: a pop-up, the
// chart back to the list); then, in the main scene, it asks whether to close the app, or, where
// the platform leaves an app itself (a browser going back in its history), leaves it that way;
// elsewhere it goes back to the main scene.
class CloseAppHandler : public Engine::Component {
public:
    // Set by a front end whose platform leaves the app at the back key itself: true when it did.
    static std::function<bool()> leaveApp;

    bool backButtonPressed = false;
    Engine::Ref<Engine::Object> closeButton;  // confirms closing; shown with the warning

    void OnUpdate() override;
    void QuitApplication();
    void ResetPressedState();
};

}  // namespace Larkspur::Scenes
