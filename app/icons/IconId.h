#pragma once
#include "engine/core/Component.h"

namespace Larkspur::Icons {

// The id of an icon entry. Ids of 1 or more are icons; 0 or less means no icon.
class IconId : public Engine::Component {
public:
    int iconId = 0;
};

}  // namespace Larkspur::Icons
