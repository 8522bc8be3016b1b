#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/WeekArchive.h"
#include "app/profiles/ProfileMultiSelector.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Larkspur {

// The edit-charts panel of a new week: applies one action (reset stars, goals, tasks, all, or
// delete) to every ticked chart in the order of ticking, each chart loaded, changed and saved
// into its own file before the next is taken. Each chart's change is an edit of that chart's
// record; the panel keeps nothing in a record itself.
class EditCharts : public Engine::Component {
public:
    Engine::Ref<Profiles::ProfileMultiSelector> profileMultiSelector;
    bool isEditChartsPanelOpen = false;
    bool onlyActiveChart = false;  // set in the scene: act on the selected profile alone
    bool isResetGoalsPressed = false;
    bool isResetTasksPressed = false;
    bool isResetStarsPressed = false;
    bool isDeleteTriggered = false;

    void StartNewWeek();
    void EndNewWeek();
    void ResetStars();
    void ResetGoals();
    void ResetTasks();
    void ResetAll();
    void DeleteCharts();

    // The change of the action pressed, made to one chart's record. False, with the record left
    // as it was, when the week to be cleared could not be kept.
    bool ApplyReset(DataPersistence::AppData& data);
    // A new week for these charts without the panel (the week turning over): their stars are
    // cleared as Reset Stars clears them, each week kept in Past weeks first. Returns the ids
    // whose week could not be kept (and so were not cleared).
    std::vector<std::string> ResetStarsOf(const std::vector<std::string>& ids);

    // What the last action changed, chart by chart: the record as it was, and the week it kept
    // in Past weeks, if it kept one.
    struct Changed {
        std::string id;
        DataPersistence::AppData before;
        std::optional<DataPersistence::ArchivedWeek> kept;
    };
    const std::vector<Changed>& lastChanged() const { return changed_; }
    // The stars the last action kept in Past weeks.
    int StarsKeptByLast() const;
    // What takes the last action back, for the undo bar: each chart's goal, rows and stars as they
    // were (with stars given and tasks added since kept as well), then the week it kept taken
    // out of Past weeks. It holds what it needs, not this panel, so it can run after the screen
    // was built again.
    std::function<void()> UndoOfLast() const;

private:
    int SelectedCount() const;
    void AppDataCheck();
    void RunReset(bool goals, bool tasks, bool stars, const char* logLine);
    void Finish();
    void CycleSelectedCharts();
    void ChartCycle(const std::string& _profile);
    // Keeps the week the record holds in the chart's archive of past weeks. False when it could
    // not be kept; true when it was, when it already was, or when there is nothing to keep.
    bool ArchiveWeek(const DataPersistence::AppData& data);

    // The charts of this action whose week could not be kept, by name.
    std::vector<std::string> weeksNotKept_;
    std::vector<Changed> changed_;
    std::optional<DataPersistence::ArchivedWeek> justKept_;
    bool lastGoals_ = false, lastTasks_ = false, lastStars_ = false;
};

}  // namespace Larkspur
