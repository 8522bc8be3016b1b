#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/icons/IconManager.h"
#include "app/profiles/ListedChart.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/ui/VirtualList.h"

namespace Engine {
struct Sprite;
}

namespace Larkspur::Profiles {

// Builds the selectable list of charts of the edit-charts panel by the same rules as the chart
// list, without animation, each time the panel opens (not before: a hidden list costs the
// scene's load), and follows the charts that come from another device from then on. Only the items in view (and a few
// beyond) are built, and reused for other charts as the list scrolls; the list's padding keeps the places of the
// others, and the list keeps each chart's tick, so a chart scrolled out of view and back keeps it.
class EditProfilePopulator : public Engine::Component, public Engine::VirtualList {
public:
    // Items built beyond those in view, above and below.
    static constexpr int kMarginItems = 2;

    Engine::Template profileEditGO;  // one item: a ProfileId and a SelectProfileInvoker
    Engine::Ref<Engine::Object> parentObjectGO;
    Engine::Ref<Icons::IconManager> iconManager;

    // Destroys every item and builds the list again from the dictionary of all profiles, with
    // no chart ticked.
    void ClearThenPopulate();
    // Ticks every chart of the list that is not ticked, in the list's order: an item in view
    // through its box, any other as its box would (the same report and log line).
    void TickAll();

    void OnUpdate() override;

    // While the list is shown: how many charts it holds, its items built now, and scrolling so
    // that a chart's item is built and in view.
    int ItemCount() const override;
    std::vector<Engine::Object*> BuiltItems() const override;
    void BringIntoView(int index) override;
    int IndexOf(const Engine::Object& item) const override;

private:
    struct Chart : ListedChart {
        bool ticked = false;
    };
    // The dictionary took in or out a chart from another device: the list, once built, shows
    // what it holds, each chart with its tick.
    void FollowDictionary();
    bool Shown() const;
    float Step() const;
    int PoolSize() const;
    // The first chart to build for the list's scroll position.
    int FirstForView() const;
    // Builds or reuses items for the charts from `first` on.
    void ShowFrom(int first);
    void Show(Engine::Object& item, const Chart& chart);
    Engine::Object& MakeItem(Engine::Object& parent, int slot);

    std::vector<Chart> charts_;
    std::vector<Engine::Ref<Engine::Object>> items_;
    int first_ = -1;
    bool basePaddingKept_ = false;
    float basePaddingTop_ = 0, basePaddingBottom_ = 0;
    Engine::Subscription dictionaryChanged_;
};

}  // namespace Larkspur::Profiles
