#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Engine {
class Image;
}

namespace Larkspur::Profiles {
class ProfileId;
}

namespace Larkspur {

// The face of a chart's tile in the chart's own colour, whether the chart shows its icon or its
// letter (the button's own background is left to the chart), kept in step with the chart.
class ChartTileColour : public Engine::Component {
public:
    Engine::Ref<Profiles::ProfileId> profile;
    Engine::Ref<Engine::Image> face;
    // A little lighter than the stored colour, so the letter and the name stay readable.
    float lighten = 0.25f;

    void OnUpdate() override;

private:
    std::string shown_;
    bool applied_ = false;
    Engine::Color nameDark_;
    bool nameColourKept_ = false;
};

}  // namespace Larkspur
