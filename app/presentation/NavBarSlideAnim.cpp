/*
 * Keeps the arrow label and the shade in step with whether the bar is in view, and slides the bar
 * out when a chart is loaded.
 */
#include "app/presentation/NavBarSlideAnim.h"

#include "app/profiles/Profile.h"
#include "engine/ui/Text.h"

namespace Larkspur {

void NavBarSlideAnim::OnStart() {
    Setup();
    SetToggleArrow();
}

void NavBarSlideAnim::OnEnable() {
    chartLoaded_ = Profiles::Profile::OnLoadChartEvent.SubscribeScoped(
        [this](const std::string& id) { HideOnChartLoad(id); });
    slid_ = OnSlideEvent.SubscribeScoped([this] { SetToggleArrow(); });
}

void NavBarSlideAnim::OnDisable() {
    chartLoaded_.Reset();
    slid_.Reset();
}

void NavBarSlideAnim::HideOnChartLoad(const std::string&) { SlideOut(); }

void NavBarSlideAnim::SetToggleArrow() {
    // Set before the early return, so the shade works without a label too.
    if (shade) shade->SetActive(isIn);
    if (!toggleText) return;
    toggleText->text = isIn ? kInArrows : kOutArrows;
}

}  // namespace Larkspur
