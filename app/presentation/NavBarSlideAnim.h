#pragma once
#include <string>

#include "app/widgets/SlideObjectAnim.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {
class Text;
}

namespace Larkspur {

// The navigation bar's slide: out of the way by itself when a chart is opened, with an arrow
// label that tells which way a tap on the toggle moves it.
class NavBarSlideAnim : public SlideObjectAnim {
public:
    static constexpr const char* kInArrows = "<\n\n<\n\n<";
    static constexpr const char* kOutArrows = ">\n\n>\n\n>";

    // May be unset.
    Engine::Ref<Engine::Text> toggleText;
    // Shown while the bar is in view; may be unset.
    Engine::Ref<Engine::Object> shade;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    void HideOnChartLoad(const std::string& _id);
    void SetToggleArrow();

private:
    Engine::Subscription chartLoaded_, slid_;
};

}  // namespace Larkspur
