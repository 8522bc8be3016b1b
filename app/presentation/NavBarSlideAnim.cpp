#include "app/presentation/NavBarSlideAnim.h"

#include "app/profiles/Profile.h"
#include "engine/ui/Text.h"

namespace Larkspur {

void NavBarSlideAnim::OnStart() {
    Setup();
    SetToggleArrow();
}

void NavBarSlideAnim::OnEnable() {
    Profiles::Profile::OnLoadChartEvent.UnsubscribeOwner(this);
    OnSlideEvent.UnsubscribeOwner(this);
    Profiles::Profile::OnLoadChartEvent.Subscribe([this](std::string id) { HideOnChartLoad(id); }, this);
    OnSlideEvent.Subscribe([this] { SetToggleArrow(); }, this);
}

void NavBarSlideAnim::OnDisable() {
    Profiles::Profile::OnLoadChartEvent.UnsubscribeOwner(this);
    OnSlideEvent.UnsubscribeOwner(this);
}

void NavBarSlideAnim::HideOnChartLoad(const std::string&) { SlideOut(); }

void NavBarSlideAnim::SetToggleArrow() {
    if (shade) shade->SetActive(isIn);
    if (!toggleText) return;
    toggleText->text = isIn ? kInArrows : kOutArrows;
}

}  // namespace Larkspur
