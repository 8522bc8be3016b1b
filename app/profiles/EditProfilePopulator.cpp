/*
 * Shows a long list of charts through a small pool of items: charts_ holds every chart with its
 * tick, and the item in slot i shows the chart at first_ + i. ClearThenPopulate fills the list,
 * OnUpdate moves first_ as the list scrolls, and ShowFrom puts the charts on the items and pads
 * the column for the rest. A first_ below zero means that nothing is built yet, and the methods
 * that follow scrolling, the dictionary or a box then do nothing.
 */
#include "app/profiles/EditProfilePopulator.h"

#include <algorithm>
#include <cmath>

#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/profiles/ProfileId.h"
#include "app/profiles/SelectProfileInvoker.h"
#include "engine/store/Log.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Profiles {

namespace {
// An item's height when its template does not say.
constexpr float kDefaultItemHeight = 56;
}  // namespace

void EditProfilePopulator::ClearThenPopulate() {
    auto* parent = parentObjectGO.get();
    if (!parent) {
        Engine::Log::Warning("Edit charts list has no parent object");
        return;
    }
    for (Engine::Object* child : parent->children()) runtime().Destroy(*child);
    items_.clear();
    charts_.clear();
    // Stays at -1 when there is no dictionary handler, so that OnUpdate and FollowDictionary leave
    // the emptied list alone.
    first_ = -1;

    auto* handler = DataPersistence::AppDataDictionaryHandler::Instance.get();
    if (!handler) return;
    // Subscribed on the first build and kept through later ones, so reopening the panel does not
    // make one change arrive twice.
    if (!dictionaryChanged_)
        dictionaryChanged_ = handler->profileChanged.SubscribeScoped(
            [this](const std::string&) { FollowDictionary(); });
    for (ListedChart& chart : ListedCharts(iconManager.get())) charts_.push_back(Chart{std::move(chart)});
    // The column's own padding is read once, before ShowFrom first writes to it. Read again on a
    // later build, it would include the room kept for charts that were not built, and the list
    // would grow each time.
    if (auto* column = parent->GetComponent<Engine::VerticalLayoutGroup>(); column && !basePaddingKept_) {
        basePaddingTop_ = column->padding.top;
        basePaddingBottom_ = column->padding.bottom;
        basePaddingKept_ = true;
    }
    // The first pass builds items while Step still has just the default height to go by. The
    // second can measure a real item, and so gets the pool size and the scroll position right.
    ShowFrom(0);
    ShowFrom(FirstForView());
}

bool EditProfilePopulator::Shown() const {
    const auto* parent = parentObjectGO.get();
    return parent && parent->activeInHierarchy();
}

// The distance from one item's top to the next, taken from the first item that states a height. It
// is at least 1 because PoolSize and FirstForView divide by it.
float EditProfilePopulator::Step() const {
    const auto* parent = parentObjectGO.get();
    const auto* column = parent ? parent->GetComponent<Engine::VerticalLayoutGroup>() : nullptr;
    float height = kDefaultItemHeight;
    for (const auto& ref : items_)
        if (const auto* item = ref.get())
            if (const auto* element = item->GetComponent<Engine::LayoutElement>();
                element && element->preferredHeight > 0) {
                height = element->preferredHeight;
                break;
            }
    return std::max(1.0f, height + (column ? column->spacing : 0.0f));
}

// A view 600 high with a step of 64 shows 9.4 items, rounded up to 10; one more covers items cut
// off at both edges, and the margins add 4, which makes 15.
int EditProfilePopulator::PoolSize() const {
    const auto* parent = parentObjectGO.get();
    const Engine::Object* view = parent ? parent->parent() : nullptr;
    const float height = view ? Engine::RectLayout::Size(*view).y : Engine::RectLayout::kDefaultScreenSize.y;
    return static_cast<int>(std::ceil(std::max(height, 1.0f) / Step())) + 1 + 2 * kMarginItems;
}

int EditProfilePopulator::FirstForView() const {
    const auto* parent = parentObjectGO.get();
    if (!parent) return 0;
    // The content hangs from the top of the view; scrolled down, it has moved up by y.
    const float scrolled = std::max(0.0f, parent->rect.anchoredPosition.y - basePaddingTop_);
    // With 640 scrolled past the base padding and a step of 64, ten items are above the view, so
    // building starts at 8. Of 30 charts with a pool of 15, the start goes no further than 15,
    // which keeps the pool full at the end of the list.
    const int first = static_cast<int>(scrolled / Step()) - kMarginItems;
    const int count = static_cast<int>(charts_.size());
    return std::clamp(first, 0, std::max(0, count - PoolSize()));
}

// The slot belongs to the item for good, while the chart it shows changes with scrolling. The
// box's callback therefore works out the chart from first_ at the moment of the change instead of
// remembering one.
Engine::Object& EditProfilePopulator::MakeItem(Engine::Object& parent, int slot) {
    Engine::Object& item = runtime().Instantiate(profileEditGO, parent, "ProfileEditItem");
    // The chart's tick is the list's: the item's box tells it of each change the parent makes.
    if (auto* box = item.GetComponentInChildren<Engine::Toggle>(true)) {
        Engine::Ref<EditProfilePopulator> self(*this);
        box->onValueChanged.Subscribe(
            [self, slot](bool on) {
                EditProfilePopulator* list = self.get();
                if (!list || list->first_ < 0) return;
                const int chart = list->first_ + slot;
                const auto index = static_cast<std::size_t>(chart);
                if (index < list->charts_.size()) list->charts_[index].ticked = on;
            },
            box);
    }
    return item;
}

void EditProfilePopulator::Show(Engine::Object& item, const Chart& chart) {
    item.name = "EditChart" + chart.profileId;
    if (auto* profile = item.GetComponent<ProfileId>())
        profile->ShowChart(chart.profileId, chart.profileName, chart.profileColourId, chart.profileIconId,
                           chart.iconSprite);
    if (auto* invoker = item.GetComponent<SelectProfileInvoker>()) {
        invoker->profileId = chart.profileId;
        // Set without notifying, because putting another chart on the item is no choice of the
        // parent's and must not be reported as one.
        if (auto* box = invoker->toggle.get()) box->SetIsOnWithoutNotify(chart.ticked);
    }
}

// Puts the charts from first on into the pool. The pool grows when more items are wanted but does
// not shrink: items left over are switched off and wait for a later call.
void EditProfilePopulator::ShowFrom(int first) {
    Engine::Object* parent = parentObjectGO.get();
    if (!parent) return;
    const int count = static_cast<int>(charts_.size());
    const int wanted = std::max(0, std::min(PoolSize(), count - first));
    first_ = first;
    // Built once, up to a view's worth; then only their charts change.
    while (static_cast<int>(items_.size()) < wanted)
        items_.emplace_back(MakeItem(*parent, static_cast<int>(items_.size())));
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        Engine::Object* item = items_[static_cast<std::size_t>(i)].get();
        if (!item) continue;
        const bool used = i < wanted;
        const int chart = first + i;
        if (used) Show(*item, charts_[static_cast<std::size_t>(chart)]);
        if (item->activeSelf() != used) item->SetActive(used);
    }
    // The charts not built keep their places above and below the items.
    if (auto* column = parent->GetComponent<Engine::VerticalLayoutGroup>()) {
        // For 30 charts from 8 on with 15 items and a step of 64, the top gains 512 and the bottom
        // 7 times 64, or 448. The content's length thus stays the same wherever the list is
        // scrolled.
        const float step = Step();
        column->padding.top = basePaddingTop_ + static_cast<float>(first) * step;
        column->padding.bottom = basePaddingBottom_ + static_cast<float>(std::max(0, count - first - wanted)) * step;
    }
}

void EditProfilePopulator::OnUpdate() {
    if (charts_.empty() || first_ < 0 || !Shown()) return;
    const int first = FirstForView();
    if (first != first_) ShowFrom(first);
}

void EditProfilePopulator::FollowDictionary() {
    if (first_ < 0) return;  // not built yet: the panel reads the dictionary when it opens
    std::vector<Chart> charts;
    for (ListedChart& chart : ListedCharts(iconManager.get())) charts.push_back(Chart{std::move(chart)});
    // Leaving early here keeps the items untouched when neither a chart's name, colour or icon nor
    // the order has changed.
    if (std::equal(charts.begin(), charts.end(), charts_.begin(), charts_.end(),
                   [](const Chart& a, const Chart& b) { return a.SameAs(b); }))
        return;  // a change the list does not show (a star, a goal)
    // Each chart keeps its tick; a ticked chart deleted on another device is no longer ticked.
    for (Chart& chart : charts) {
        // Matched by id and not by position, since a chart added or deleted moves the ones after
        // it. A chart not listed before starts unticked.
        const auto was = std::find_if(charts_.begin(), charts_.end(),
                                      [&](const Chart& old) { return old.profileId == chart.profileId; });
        chart.ticked = was != charts_.end() && was->ticked;
    }
    // Gathered before charts_ is replaced, as the old list is the one place that still knows these
    // ticks.
    std::vector<std::string> gone;
    for (const Chart& old : charts_)
        if (old.ticked &&
            std::none_of(charts.begin(), charts.end(), [&](const Chart& c) { return c.profileId == old.profileId; }))
            gone.push_back(old.profileId);
    charts_ = std::move(charts);
    ShowFrom(FirstForView());
    // Reported by hand because the boxes were changed without notifying, and last, when the list
    // already shows its new charts.
    for (const std::string& id : gone) SelectProfileInvoker::Report(false, id);
}

void EditProfilePopulator::TickAll() {
    for (std::size_t i = 0; i < charts_.size(); ++i) {
        if (charts_[i].ticked) continue;
        // With first_ at 8, chart 5 falls on slot -3 and has no item, while chart 10 is on slot 2.
        const int slot = static_cast<int>(i) - first_;
        Engine::Object* item = first_ >= 0 && slot >= 0 && slot < static_cast<int>(items_.size())
                                   ? items_[static_cast<std::size_t>(slot)].get()
                                   : nullptr;
        auto* invoker = item && item->activeSelf() ? item->GetComponent<SelectProfileInvoker>() : nullptr;
        if (invoker && invoker->toggle) {
            invoker->SelectThis();  // its box reports, and tells the list
            continue;
        }
        // With no box to go through, the tick is kept here for when scrolling gives the chart an
        // item, and the report is sent directly.
        charts_[i].ticked = true;
        SelectProfileInvoker::Report(true, charts_[i].profileId);
    }
}

int EditProfilePopulator::ItemCount() const { return Shown() ? static_cast<int>(charts_.size()) : 0; }

std::vector<Engine::Object*> EditProfilePopulator::BuiltItems() const {
    std::vector<Engine::Object*> out;
    if (!Shown()) return out;
    for (const auto& ref : items_)
        if (auto* item = ref.get(); item && item->activeSelf()) out.push_back(item);
    return out;
}

void EditProfilePopulator::BringIntoView(int index) {
    Engine::Object* parent = parentObjectGO.get();
    if (!parent || index < 0 || index >= ItemCount()) return;
    auto* scroll = parent->parent() ? parent->parent()->GetComponent<Engine::ScrollRect>() : nullptr;
    // Moves the content so that the chart's item is at the top of the view. Near the end that may
    // be too far, so the scroll position is then set to itself to be clamped.
    parent->rect.anchoredPosition.y = basePaddingTop_ + static_cast<float>(index) * Step();
    if (scroll) scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition());  // clamped
    // Built at once and not at the next OnUpdate, so that a caller finds the item among BuiltItems
    // straight away.
    ShowFrom(FirstForView());
}

int EditProfilePopulator::IndexOf(const Engine::Object& item) const { return IndexAmong(items_, first_, item); }

}  // namespace Larkspur::Profiles
