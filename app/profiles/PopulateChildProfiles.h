#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/icons/IconManager.h"
#include "app/profiles/ListedChart.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/ui/VirtualList.h"

namespace Engine {
struct Sprite;
}

namespace Larkspur::Profiles {

class Profile;

// The chart list: the charts of the dictionary of all profiles, in its order, read before the
// list's first frame and again whenever a chart comes from another device (made, changed or
// deleted there), keeping the list's scroll position. Only the buttons in view (and a row or two
// beyond) are built, and reused for other charts as the list scrolls; the grid keeps the places
// of the others. The buttons in view at the start pop up one after another.
class PopulateChildProfiles : public Engine::Component, public Engine::VirtualList {
public:
    static constexpr double kPopUpDelay = 0.1;  // after the first frame
    static constexpr double kPopUpInterval = 0.25;
    static constexpr float kPopUpDuration = 1.0f;
    // Rows built beyond those in view, above and below.
    static constexpr int kMarginRows = 1;

    Engine::Ref<Engine::Object> profileSelectPanelGO;  // becomes the own object at start
    Engine::Ref<Icons::IconManager> iconManager;
    Engine::Template profileButtonTemplate;  // carries a Profile
    // The buttons built now, in list order.
    std::vector<Engine::Ref<Engine::Object>> profileObjects;
    Engine::Ref<Engine::Object> newWeekButtonGO;  // set in the scene; read by no step

    void OnStart() override;
    void OnUpdate() override;

    // A chart's button made elsewhere (a chart just created) joins the list at its end.
    void Adopt(Engine::Object& button);

    int ItemCount() const override { return static_cast<int>(charts_.size()); }
    std::vector<Engine::Object*> BuiltItems() const override;
    void BringIntoView(int index) override;
    int IndexOf(const Engine::Object& item) const override;

private:
    using Chart = ListedChart;
    void PopulateProfiles();
    // The dictionary took in or out a chart from another device: the list shows what it holds.
    void FollowDictionary();
    Engine::Routine PopUpButtons();
    // The first chart to build for the list's scroll position and how many fit the view.
    int FirstForView() const;
    int PoolSize() const;
    // Builds or reuses buttons for the charts from `first` on.
    void ShowFrom(int first);
    void Show(Engine::Object& button, const Chart& chart);
    int Columns() const;
    float RowStep() const;

    std::vector<Chart> charts_;
    int first_ = -1;
    bool popping_ = false;
    Engine::Subscription dictionaryChanged_;
};

}  // namespace Larkspur::Profiles
