#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Notifications {

// The reminders' controller for a platform the app is not built for yet; it does nothing.
class IOSNotificationsController : public Engine::Component {};

}  // namespace Larkspur::Notifications
