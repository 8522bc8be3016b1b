#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Info {

// Shows the push-messaging token in the information panel, for the developer panel.
class DisplayFCMTokens : public Engine::Component {
public:
    void DisplayDeviceFCMToken();
};

}  // namespace Larkspur::Info
