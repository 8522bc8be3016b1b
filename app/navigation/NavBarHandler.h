#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Navigation {

// The navigation bar's buttons: each loads its scene by build index.
class NavBarHandler : public Engine::Component {
public:
    void GetButtonIndex(int index);
};

}  // namespace Larkspur::Navigation
