#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Toggle;
}

namespace Larkspur {

// The full-logging switch of the settings menu: stores "can_log" (1 full logging, 0 the
// scene's state) and tells the logging manager to apply it.
class LoggingToggler : public Engine::Component {
public:
    // Found on the own object when created.
    Engine::Ref<Engine::Toggle> loggingToggle;
    // Whether "can_log" was 1 when the toggler was created.
    bool canLogToggleState = false;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void ToggleLogging(bool isLogOn);

private:
    Engine::Subscription change_;
};

}  // namespace Larkspur
