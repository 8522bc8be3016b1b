#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Notifications {

// Asks for the permission to post notifications, when it is missing, and registers the reminder
// channel, once before its first frame.
class NotificationsAuthorizer : public Engine::Component {
public:
    void OnStart() override;
};

}  // namespace Larkspur::Notifications
