/*
 * Shows a chart's past weeks in a scrolling list that reuses a small pool of rows. Open loads the
 * archive and passes it to Show, which turns the weeks newest first, sizes the scroll content and
 * forces a Layout. After that OnUpdate repeats Layout while the panel is active, and Layout
 * rebinds the rows only when the first visible week changes or the pool grows. bound_ keeps each
 * slot's week, which is how Tapped gets from a row back to its week.
 */
#include "app/chart/PastWeeksList.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/chart/PastWeekView.h"
#include "app/persistence/DataPersistenceManager.h"
#include "engine/core/Runtime.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"

namespace Larkspur {

using DataPersistence::ArchivedWeek;
using DataPersistence::WeekArchive;

std::string PastWeeksList::StarsText(const ArchivedWeek& week) {
    return Engine::TrF("{0} of {1} \xE2\x98\x85", week.starsGiven, week.Slots());
}

std::string PastWeeksList::GoalText(const ArchivedWeek& week) {
    // An amount of zero or less means no goal, though a reward is still named: "No goal: Zoo
    // trip". This path returns before the tick is considered.
    if (week.goalAmount <= 0)
        return week.goalReward.empty() ? std::string(Engine::Tr("No goal"))
                                       : Engine::TrF("No goal: {0}", week.goalReward);
    const std::string goal = week.goalReward.empty() ? Engine::TrF("Goal {0}", week.goalAmount)
                                                     : Engine::TrF("Goal {0}: {1}", week.goalAmount, week.goalReward);
    return goal + (week.goalReached ? "  \xE2\x9C\x93" : "");
}

std::string PastWeeksList::StreakText(int streak) {
    if (streak <= 0) return Engine::Tr("No streak yet: reach the goal to start one");
    // The count goes in twice: once to pick the singular or plural form, once to fill {0}.
    return Engine::TrNF("{0} week at the goal", "{0} weeks in a row at the goal", static_cast<unsigned long>(streak),
                        streak);
}

void PastWeeksList::Open(const std::string& profileId) {
    std::vector<ArchivedWeek> kept;
    auto* manager = DataPersistence::DataPersistenceManager::Instance.get();
    // Without a manager, a data handler or a valid id, kept stays empty and the list opens with
    // its empty note.
    if (manager && manager->dataHandler && DataPersistence::FileDataHandler::IsValidProfileId(profileId))
        kept = WeekArchive(manager->dataHandler->ProfileDirectory(profileId)).Load().weeks;
    Show(std::move(kept));
}

void PastWeeksList::Show(std::vector<ArchivedWeek> oldestFirst) {
    // Counted before the reversal below, because Streak takes the weeks oldest first.
    const int streak = WeekArchive::Streak(oldestFirst);
    weeks = std::move(oldestFirst);
    std::reverse(weeks.begin(), weeks.end());
    if (auto* s = streakText.get()) s->text = StreakText(streak);
    if (auto* e = emptyNote.get()) e->SetActive(weeks.empty());
    if (auto* c = content.get()) {
        c->rect.sizeDelta.y = static_cast<float>(weeks.size()) * rowPitch;
        c->rect.anchoredPosition.y = 0;  // from the top
    }
    if (auto* p = panel.get()) p->SetActive(true);
    // Forced, since the first visible index may be the same as before while the weeks behind it
    // are new.
    Layout(true);
}

void PastWeeksList::Close() {
    if (auto* p = panel.get()) p->SetActive(false);
}

void PastWeeksList::OnUpdate() {
    if (auto* p = panel.get(); p && p->activeInHierarchy()) Layout(false);
}

void PastWeeksList::Layout(bool force) {
    auto* c = content.get();
    auto* v = viewport.get();
    if (!c || !v || !rowTemplate) return;
    // Enough row objects to cover the view and one row more, which scrolls into it.
    const float viewHeight = std::max(Engine::RectLayout::WorldRect(*v).height, rowPitch);
    // With a pitch of 104 and a view 500 high, ceil(4.8) + 1 gives 6 rows, or fewer when there are
    // fewer weeks.
    const int needed = std::min(static_cast<int>(weeks.size()), static_cast<int>(std::ceil(viewHeight / rowPitch)) + 1);
    bool grew = false;
    while (static_cast<int>(pool_.size()) < needed) {
        const int slot = static_cast<int>(pool_.size());
        Engine::Object& row = runtime().Instantiate(rowTemplate, *c, "Week" + std::to_string(slot + 1));
        // The click captures the slot, not a week, because the row is bound to other weeks as the
        // list scrolls.
        if (auto* button = row.GetComponent<Engine::Button>())
            taps_.push_back(button->onClick.SubscribeScoped([this, slot] { Tapped(slot); }));
        pool_.emplace_back(row);
        bound_.push_back(-1);
        grew = true;
    }
    const float offset = std::max(0.0f, c->rect.anchoredPosition.y);
    const int maxFirst = std::max(0, static_cast<int>(weeks.size()) - static_cast<int>(pool_.size()));
    // With 30 weeks, 6 rows and a pitch of 104, an offset of 250 gives 2; the upper limit of 24
    // keeps all rows filled at the list's end.
    const int first = std::clamp(static_cast<int>(offset / rowPitch), 0, maxFirst);
    if (!force && !grew && first == first_) return;
    first_ = first;
    // With 5 rows, moving first from 7 to 8 changes only slot 2, from week 7 to week 12; slots 0,
    // 1, 3 and 4 keep weeks 10, 11, 8 and 9.
    for (int slot = 0; slot < static_cast<int>(pool_.size()); ++slot) {
        // Each week keeps the same row object while it is in view, so a row under the finger
        // does not change its week as the list moves.
        const int week = first + ((slot - first) % static_cast<int>(pool_.size()) + static_cast<int>(pool_.size())) %
                                     static_cast<int>(pool_.size());
        Bind(slot, week < static_cast<int>(weeks.size()) ? week : -1);
    }
}

void PastWeeksList::Bind(int slot, int week) {
    Engine::Object* row = pool_[static_cast<std::size_t>(slot)].get();
    if (!row) return;
    bound_[static_cast<std::size_t>(slot)] = week;
    row->SetActive(week >= 0);
    if (week < 0) return;
    const ArchivedWeek& w = weeks[static_cast<std::size_t>(week)];
    row->rect.anchoredPosition = {0, -static_cast<float>(week) * rowPitch};
    const auto span = WeekArchive::SpanOf(w);
    auto set = [row](const char* child, const std::string& text) {
        if (auto* o = row->FindChild(child))
            if (auto* t = o->GetComponent<Engine::Text>()) t->text = text;
    };
    set("Dates", WeekArchive::Label(span));
    set("Year", std::to_string(span.sunday.Year()));
    set("Stars", StarsText(w));
    set("Goal", GoalText(w));
    if (auto* o = row->FindChild("Goal"))
        if (auto* t = o->GetComponent<Engine::Text>()) {
            // The goal reached stands out: bold, in green, with its tick.
            t->bold = w.goalReached;
            t->color = w.goalReached ? reachedColour : goalColour;
        }
}

void PastWeeksList::Tapped(int slot) {
    const int week = bound_.at(static_cast<std::size_t>(slot));
    if (week < 0 || week >= static_cast<int>(weeks.size())) return;
    if (auto* view = weekView.get()) view->Show(weeks[static_cast<std::size_t>(week)]);
}

}  // namespace Larkspur
