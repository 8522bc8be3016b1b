#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
}

namespace Larkspur::Notifications {

// Opens the app's page in the device's settings, where the parent manages its notifications.
class NotificationButton : public Engine::Component {
public:
    static constexpr int kFlagActivityNewTask = 0x10000000;

    void OnEnable() override;
    void OnDisable() override;

    void OpenNotificationSettings();

private:
    Engine::Ref<Engine::Button> button_;
    Engine::Subscription click_;
};

}  // namespace Larkspur::Notifications
