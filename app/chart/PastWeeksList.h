#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/persistence/WeekArchive.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Larkspur {

class PastWeekView;

// The past weeks of the open chart, newest first: each week's dates, its stars out of the
// cells, its goal and reward with a mark when the goal was reached, and the streak of weeks in a
// row at the goal. A child can have years of weeks, so only the rows in view exist: a few row
// objects are moved and filled in again as the list scrolls. A tap on a week shows its grid.
class PastWeeksList : public Engine::Component {
public:
    Engine::Ref<Engine::Object> panel;     // the screen; shown by Open
    Engine::Ref<Engine::Object> viewport;  // the scroll view
    Engine::Ref<Engine::Object> content;   // the scroll view's content, as tall as every row
    Engine::Ref<Engine::ScrollRect> scroll;
    Engine::Ref<Engine::Text> streakText;
    Engine::Ref<Engine::Object> emptyNote;  // shown when the chart has no past week
    Engine::Ref<PastWeekView> weekView;
    // Builds one row: its children "Dates", "Year", "Stars", "Goal" (texts) and a Button.
    std::function<void(Engine::Object&)> rowTemplate;
    float rowPitch = 104;
    Engine::Color goalColour = Engine::Color::Black();
    Engine::Color reachedColour = Engine::Color::Black();  // a week at its goal stands out

    // The weeks shown, newest first.
    std::vector<DataPersistence::ArchivedWeek> weeks;

    // Reads the chart's archive and shows the list from its top.
    void Open(const std::string& profileId);
    // Shows these weeks (oldest first, as kept) without reading a file.
    void Show(std::vector<DataPersistence::ArchivedWeek> oldestFirst);
    void Close();

    void OnUpdate() override;

    // "23 of 35 ★"; "Goal 20: Zoo trip"; "3 weeks in a row at the goal".
    static std::string StarsText(const DataPersistence::ArchivedWeek& week);
    static std::string GoalText(const DataPersistence::ArchivedWeek& week);
    static std::string StreakText(int streak);

    // The row objects that exist (the rows in view and one more), and the week each shows.
    int RowObjects() const { return static_cast<int>(pool_.size()); }
    int WeekShownBy(int rowObject) const { return bound_.at(static_cast<std::size_t>(rowObject)); }

private:
    void Layout(bool force);
    void Bind(int slot, int week);
    void Tapped(int slot);

    std::vector<Engine::Ref<Engine::Object>> pool_;
    std::vector<Engine::Subscription> taps_;  // each row's button calls Tapped while this list lives
    std::vector<int> bound_;
    int first_ = -1;
};

}  // namespace Larkspur
