#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Sizes a child asks of the layout group it is in; negative means "not set". An element that
// ignores layout is left where it is and takes no room.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

}  // namespace Engine
