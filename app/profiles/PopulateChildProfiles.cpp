/*
 * Shows the charts in a grid where a small pool of buttons is bound to whichever charts the scroll
 * position calls for, while counts of leading and trailing cells stand for the rest. OnStart
 * subscribes to dictionary changes, fills charts_ and schedules the pop-up; later changes and
 * scrolling go through FirstForView and ShowFrom. Slot i shows chart first_ + i, and first_ moves
 * by whole rows. The pop-up works by slot, so OnUpdate ends it before scrolling gives the buttons
 * other charts.
 */
#include "app/profiles/PopulateChildProfiles.h"

#include <algorithm>
#include <cmath>

#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/profiles/Profile.h"
#include "engine/store/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"

namespace Larkspur::Profiles {

using DataPersistence::AppDataDictionaryHandler;
using Engine::Log;

void PopulateChildProfiles::OnStart() {
    profileSelectPanelGO = &object();
    if (auto* handler = AppDataDictionaryHandler::Instance.get())
        dictionaryChanged_ = handler->profileChanged.SubscribeScoped(
            [this](const std::string&) { FollowDictionary(); });
    PopulateProfiles();
}

void PopulateChildProfiles::PopulateProfiles() {
    Log::Info("Populating child profiles");
    auto* handler = AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    // With no chart nothing is built and first_ stays at -1; FollowDictionary builds the list when
    // a first chart arrives.
    if (!dictionary || dictionary->Count() == 0 ||
        (dictionary->Count() == 1 && dictionary->begin()->first == "manage")) {
        Log::Info("No profiles found to generate buttons for");
        return;
    }

    charts_ = ListedCharts(iconManager.get());
    ShowFrom(FirstForView());
    // The buttons start at no size and stay unseen until the routine scales them.
    for (const auto& ref : profileObjects)
        if (auto* button = ref.get()) button->rect.localScale = {0, 0, 0};

    // Set before the delay begins, so a scroll during the delay cancels the pop-up too.
    popping_ = true;
    Invoke("PopUp", kPopUpDelay, [this] { StartRoutine(PopUpButtons()); });
}

Engine::Routine PopulateChildProfiles::PopUpButtons() {
    // The buttons in view at the start pop up; those of the margin below it are there at once.
    // A copy, as the list may be read while the routine waits.
    const auto buttons = profileObjects;
    const Engine::Object* parent = object().parent();
    const float view = parent ? Engine::RectLayout::Size(*parent).y : Engine::RectLayout::kDefaultScreenSize.y;
    // A view of 1000 with a row step of 300 shows part of a fourth row, so with 2 columns 8
    // buttons are animated.
    const auto inView = static_cast<std::size_t>(std::ceil(std::max(view, 1.0f) / RowStep()) * Columns());
    for (std::size_t i = inView; i < buttons.size(); ++i)
        if (auto* button = buttons[i].get()) button->rect.localScale = {1, 1, 1};
    for (std::size_t i = 0; i < std::min(inView, buttons.size()); ++i) {
        // A button starts every 0.25 seconds and grows for 1 second, so several grow at once.
        if (auto* button = buttons[i].get())
            Engine::Tweens::Scale(*button, Engine::Vector3{1, 1, 1}, kPopUpDuration).SetEase(Engine::Ease::OutCubic);
        co_await Engine::Seconds{kPopUpInterval};
    }
    // The last tweens may still be running here. They reach full size by themselves, so a later
    // scroll need not end them.
    popping_ = false;
}

// A grid without a fixed column count is treated as one column. The result is at least 1, as other
// methods divide by it.
int PopulateChildProfiles::Columns() const {
    const auto* grid = GetComponent<Engine::GridLayoutGroup>();
    return grid && grid->constraint == Engine::GridLayoutGroup::Constraint::FixedColumnCount
               ? std::max(1, grid->constraintCount)
               : 1;
}

// A cell height of 280 and a spacing of 20 give 300; the floor of 1 keeps the divisions finite.
float PopulateChildProfiles::RowStep() const {
    const auto* grid = GetComponent<Engine::GridLayoutGroup>();
    return grid ? std::max(1.0f, grid->cellSize.y + grid->spacing.y) : 1.0f;
}

int PopulateChildProfiles::PoolSize() const {
    const Engine::Object* parent = object().parent();
    const float view = parent ? Engine::RectLayout::Size(*parent).y : Engine::RectLayout::kDefaultScreenSize.y;
    // A view of 1000 at a row step of 300 needs 4 rows, one more for a view that starts partway
    // through a row, and 2 for the margins: 7 rows, or 14 buttons in 2 columns.
    const int rows = static_cast<int>(std::ceil(std::max(view, 1.0f) / RowStep())) + 1 + 2 * kMarginRows;
    return rows * Columns();
}

int PopulateChildProfiles::FirstForView() const {
    // The content hangs from the top of the view; scrolled down, it has moved up by y.
    const auto* grid = GetComponent<Engine::GridLayoutGroup>();
    const float top = grid ? static_cast<float>(grid->padding.top) : 0.0f;
    const float scrolled = std::max(0.0f, object().rect.anchoredPosition.y - top);
    // Scrolled by 950 at a row step of 300, row 3 is at the top edge, and the margin moves the
    // start back to row 2.
    const int row = static_cast<int>(scrolled / RowStep()) - kMarginRows;
    const int cols = Columns();
    const int count = static_cast<int>(charts_.size());
    // Never so far down that fewer than a pool's worth of charts follow.
    const int lastFirst = std::max(0, (count - PoolSize() + cols - 1) / cols * cols);
    // Both bounds are whole rows, so the first button stays in the first column: 31 charts, a pool
    // of 14 and 2 columns give a last start of 18. At the top, row -1 becomes 0.
    return std::clamp(std::max(0, row) * cols, 0, lastFirst);
}

void PopulateChildProfiles::Show(Engine::Object& button, const Chart& chart) {
    if (auto* profile = button.GetComponent<Profile>())
        profile->ShowChart(chart.profileId, chart.profileName, chart.profileColourId, chart.profileIconId,
                           chart.iconSprite);
}

void PopulateChildProfiles::ShowFrom(int first) {
    Engine::Object* panel = profileSelectPanelGO.get();
    if (!panel) return;
    const int count = static_cast<int>(charts_.size());
    // This is 0 for an empty list, and the loop below then hides every button built so far.
    const int wanted = std::min(PoolSize(), count - first);
    first_ = first;
    // Built once, up to a view's worth; then only their charts change.
    while (static_cast<int>(profileObjects.size()) < wanted) {
        Engine::Object& button = runtime().Instantiate(profileButtonTemplate, *panel, "ProfileButton");
        // A button without a Profile could show no chart, so it is destroyed at once and building
        // stops.
        if (!button.GetComponent<Profile>()) {
            Log::Error("The chart button template carries no Profile");
            runtime().Destroy(button);
            return;
        }
        profileObjects.emplace_back(button);
    }
    for (int i = 0; i < static_cast<int>(profileObjects.size()); ++i) {
        Engine::Object* button = profileObjects[static_cast<size_t>(i)].get();
        if (!button) continue;
        const bool used = i < wanted;
        const int chart = first + i;
        if (used) Show(*button, charts_[static_cast<size_t>(chart)]);
        if (button->activeSelf() != used) button->SetActive(used);
    }
    // With 31 charts and 14 buttons from chart 4, 4 cells lead and 13 trail, which together with
    // the buttons account for every chart.
    if (auto* grid = GetComponent<Engine::GridLayoutGroup>()) {
        grid->leadingCells = first;
        grid->trailingCells = std::max(0, count - first - wanted);
    }
}

void PopulateChildProfiles::OnUpdate() {
    if (charts_.empty() || first_ < 0) return;
    const int first = FirstForView();
    if (first == first_) return;
    // Once the list scrolls, its buttons show other charts: the opening's pop-up ends, so no
    // chart waits unseen at no size.
    if (popping_) {
        popping_ = false;
        // The pop-up may still be waiting for its delay or already be running, so both the pending
        // call and the routine are stopped.
        CancelInvoke("PopUp");
        StopAllRoutines();
        for (const auto& ref : profileObjects)
            if (auto* button = ref.get()) {
                Engine::Tweens::Kill(*button, true);
                // Buttons the routine had not reached have no tween to finish and are still at no
                // size, so the scale is set directly.
                button->rect.localScale = {1, 1, 1};
            }
    }
    ShowFrom(first);
}

void PopulateChildProfiles::FollowDictionary() {
    std::vector<Chart> charts = ListedCharts(iconManager.get());
    // Order and length count as well, so a chart that merely moved also renews the list.
    if (std::equal(charts.begin(), charts.end(), charts_.begin(), charts_.end(),
                   [](const Chart& a, const Chart& b) { return a.SameAs(b); }))
        return;  // a change the list does not show (a star, a goal)
    charts_ = std::move(charts);
    if (first_ < 0) first_ = 0;
    // The scroll position stays; the view clamps it in its next frame when the list got shorter.
    ShowFrom(FirstForView());
}

void PopulateChildProfiles::Adopt(Engine::Object& button) {
    auto* profile = button.GetComponent<Profile>();
    if (!profile) return;
    // The details are copied before the button is destroyed. FollowDictionary replaces charts_ as
    // a whole, so the chart stays in the list after that just if the dictionary holds it too.
    charts_.push_back(Chart{profile->profileId, profile->profileName, profile->profileColourId, profile->profileIconId,
                            profile->iconSprite});
    // Its chart is shown by the list's own buttons from now on.
    runtime().Destroy(button);
    if (first_ < 0) first_ = 0;
    ShowFrom(FirstForView());
}

std::vector<Engine::Object*> PopulateChildProfiles::BuiltItems() const {
    std::vector<Engine::Object*> out;
    // Hidden spare buttons are left out, so the result can be shorter than profileObjects.
    for (const auto& ref : profileObjects)
        if (auto* b = ref.get(); b && b->activeSelf()) out.push_back(b);
    return out;
}

void PopulateChildProfiles::BringIntoView(int index) {
    if (index < 0 || index >= ItemCount()) return;
    auto* scroll = object().parent() ? object().parent()->GetComponent<Engine::ScrollRect>() : nullptr;
    const auto* grid = GetComponent<Engine::GridLayoutGroup>();
    const float top = grid ? static_cast<float>(grid->padding.top) : 0.0f;
    // Charts of one row share a position: index 7 in 2 columns is row 3, which at a row step of
    // 300 lies 900 beyond the top padding.
    const int row = index / Columns();
    object().rect.anchoredPosition.y = top + static_cast<float>(row) * RowStep();
    if (scroll) scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition());  // clamped
    // Binds the buttons now instead of at the next update, so the chart's button exists when this
    // returns.
    ShowFrom(FirstForView());
}

int PopulateChildProfiles::IndexOf(const Engine::Object& item) const {
    return IndexAmong(profileObjects, first_, item);
}

}  // namespace Larkspur::Profiles
