/*
 * Runs the edit panel's resets and deletions chart by chart and builds the undo of the last reset.
 * A button's method sets flag members, then CycleSelectedCharts hands the profile ids to
 * ChartCycle, which selects the profile and either deletes it or passes its record to ApplyReset.
 * There the flags say what to clear, and ArchiveWeek keeps the week beforehand. Results gather in
 * changed_ and weeksNotKept_, both emptied when the next reset starts, so UndoOfLast, which copies
 * changed_ and the last flags, has to be called after the cycle and before another reset.
 */
#include "app/chart/EditCharts.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/audio/SoundManager.h"
#include "app/goal/DisplayGoalReward.h"
#include "app/info/UndoBar.h"
#include "app/info/WarningManager.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/WeekArchive.h"
#include "app/scenes/App.h"
#include "app/scenes/SceneHandler.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur {

using DataPersistence::AppDataDictionaryHandler;
using DataPersistence::DataPersistenceManager;
using Engine::Log;

namespace {
void Warn(const std::string& text) {
    if (auto* warnings = Info::WarningManager::Instance.get()) warnings->DisplayWarning(text);
}
}  // namespace

// A panel without a selector counts as nothing ticked, so StartNewWeek then refuses to open unless
// onlyActiveChart is set.
int EditCharts::SelectedCount() const {
    auto* selector = profileMultiSelector.get();
    return selector ? selector->GetSelectedProfileCount() : 0;
}

// Works as a toggle: pressed while the panel is open, it closes it. With nothing ticked it also
// takes the closing path and then says why. The flag is set before AppDataCheck, because that
// check may close the panel again through EndNewWeek, which returns early when the panel is not
// marked open and charts are ticked.
void EditCharts::StartNewWeek() {
    const bool nothingTicked = SelectedCount() == 0 && !onlyActiveChart;
    if (isEditChartsPanelOpen || nothingTicked) {
        EndNewWeek();
        if (nothingTicked) Warn(Engine::Tr("Please select at least one chart to edit."));
        return;
    }
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
    isEditChartsPanelOpen = true;
    AppDataCheck();
}

void EditCharts::EndNewWeek() {
    // Nothing to close when the panel is not marked open and there are charts to act on. With
    // nothing ticked the fade runs even though the flag is already false.
    if (!isEditChartsPanelOpen && (SelectedCount() > 0 || onlyActiveChart)) return;
    isEditChartsPanelOpen = false;
    if (auto* anim = GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
    else object().SetActive(false);
}

// Tells two cases apart: no dictionary at all is reported as a fault of the saving system, while a
// dictionary holding nothing but the "manage" record means that no chart has been added yet. One
// record with another id is enough to end the check without a message.
void EditCharts::AppDataCheck() {
    auto* handler = AppDataDictionaryHandler::Instance.get();
    const auto dictionary = handler ? handler->GetDictionary() : nullptr;
    if (!dictionary) {
        Log::Error("No profiles found, including manage profile");
        Warn(Engine::Tr(
            "An error has occured with the saving system. \nPlease restart the application and create a new chart."));
        EndNewWeek();
        return;
    }
    for (const auto& [id, record] : *dictionary)
        if (record.profileId != "manage") return;
    Warn(Engine::Tr("No charts found. Please add at least one chart."));
    EndNewWeek();
}

void EditCharts::ResetStars() { RunReset(false, false, true, "Stars Reset"); }
void EditCharts::ResetGoals() { RunReset(true, false, false, "Goals Reset"); }
void EditCharts::ResetTasks() { RunReset(false, true, false, "Tasks Reset"); }
// Stars need no flag of their own here: they live in the task rows and go when the list is
// emptied. The tasks flag also makes ApplyReset keep the week first.
void EditCharts::ResetAll() { RunReset(true, true, false, "All Reset"); }

void EditCharts::RunReset(bool goals, bool tasks, bool stars, const char* logLine) {
    AppDataCheck();
    isResetGoalsPressed = goals;
    isResetTasksPressed = tasks;
    isResetStarsPressed = stars;
    weeksNotKept_.clear();
    changed_.clear();
    // The pressed flags hold for the length of the cycle, where ApplyReset reads them, and are
    // cleared straight after it. These copies outlast them so that UndoOfLast knows which parts to
    // put back.
    lastGoals_ = goals, lastTasks_ = tasks, lastStars_ = stars;
    CycleSelectedCharts();
    isResetGoalsPressed = isResetTasksPressed = isResetStarsPressed = false;
    // After the cycle the selected profile is the last chart cycled: every display shows it.
    if (auto* manager = DataPersistenceManager::Instance.get()) manager->LoadApp();
    Log::Info(logLine);
    Finish();
    // Told after the panel closes, so that the warning stays in front.
    if (!weeksNotKept_.empty()) {
        std::string names;
        for (const std::string& name : weeksNotKept_) names += (names.empty() ? "" : ", ") + name;
        Warn(Engine::TrF("The finished week of {0} could not be kept, so nothing of it was cleared.", names));
    }
    // No chart was changed, for instance because no week could be kept, so there is nothing to
    // take back and no undo bar is offered.
    if (changed_.empty()) return;
    std::string what;
    if (stars) {
        const int kept = StarsKeptByLast();
        what = Engine::TrNF("New week started: {0} star kept in Past weeks",
                            "New week started: {0} stars kept in Past weeks", static_cast<unsigned long>(kept), kept);
    } else {
        what = goals && tasks ? Engine::Tr("Goals and tasks reset") : Engine::Tr(goals ? "Goals reset" : "Tasks reset");
    }
    Info::Undo::Offer(what, UndoOfLast());
}

// Takes its charts from the ids given, so neither the ticks nor onlyActiveChart matter. The result
// lists are emptied and the last flags set as in RunReset, which lets UndoOfLast work after this
// call too. It offers no undo itself: the caller does.
std::vector<std::string> EditCharts::ResetStarsOf(const std::vector<std::string>& ids) {
    isResetStarsPressed = true;
    weeksNotKept_.clear();
    changed_.clear();
    lastGoals_ = lastTasks_ = false;
    lastStars_ = true;
    std::vector<std::string> notKept;
    for (const std::string& id : ids) {
        // weeksNotKept_ holds chart names for the warning, but the caller needs ids. A list that
        // grew during the call marks this id as not kept: with one name before and two after, the
        // id is added.
        const std::size_t before = weeksNotKept_.size();
        ChartCycle(id);
        if (weeksNotKept_.size() != before) notKept.push_back(id);
    }
    isResetStarsPressed = false;
    // The cycle leaves the last chart selected, so the selection goes back to the manage profile.
    if (auto* manager = DataPersistenceManager::Instance.get())
        manager->ChangeSelectedProfileId(manager->manageProfileId, true);
    Log::Info("Stars Reset");
    if (!weeksNotKept_.empty()) {
        std::string names;
        for (const std::string& name : weeksNotKept_) names += (names.empty() ? "" : ", ") + name;
        Warn(Engine::TrF("The finished week of {0} could not be kept, so nothing of it was cleared.", names));
    }
    return notKept;
}

void EditCharts::DeleteCharts() {
    // The flag is both the switch that sends ChartCycle down its deletion branch and a lock: a
    // second call arriving while the cycle runs ends here.
    if (isDeleteTriggered) return;
    isDeleteTriggered = true;
    CycleSelectedCharts();
    isDeleteTriggered = false;
    Finish();
}

void EditCharts::Finish() {
    EndNewWeek();
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
}

void EditCharts::CycleSelectedCharts() {
    auto* manager = DataPersistenceManager::Instance.get();
    // With this set the ticks are ignored and the currently selected profile is the one chart
    // acted on.
    if (onlyActiveChart) {
        if (manager) ChartCycle(manager->GetSelectedprofileID());
        return;
    }
    auto* selector = profileMultiSelector.get();
    if (!selector) return;
    // A copy: the cycle reloads the scene's participants, which must not change the list under it.
    const std::vector<std::string> ids = selector->selectedProfileIDs;
    for (const std::string& id : ids) ChartCycle(id);
}

void EditCharts::ChartCycle(const std::string& _profile) {
    if (_profile.empty() || _profile == "manage") return;
    // An exception is logged and ends here, so one chart that fails does not stop the cycle from
    // going on to the next.
    try {
        auto* manager = DataPersistenceManager::Instance.get();
        if (!manager) throw std::runtime_error("no persistence manager");
        manager->ChangeSelectedProfileId(_profile, true);
        if (!isDeleteTriggered) {
            // A chart whose file could not be read has no record to change: nothing is written.
            if (manager->HasAppData() && manager->HeldProfileId() == _profile)
                manager->TryEditRecord(_profile, [this, &_profile](DataPersistence::AppData& data) {
                    // The copy has to be taken before ApplyReset and through CopyOf: the task list
                    // is held by a shared pointer, so a plain copy of the record would point to
                    // the same list and be cleared along with it, leaving the undo nothing to
                    // restore.
                    DataPersistence::AppData before = DataPersistence::CopyOf(data);
                    // Emptied for this chart, because ArchiveWeek can also succeed without keeping
                    // a week. A value left from the chart before would otherwise be counted, and
                    // later removed, as this chart's week.
                    justKept_.reset();
                    if (!ApplyReset(data)) return false;
                    changed_.push_back({_profile, std::move(before), justKept_});
                    return true;
                });
            else Log::Warning("No record loaded for profile " + Engine::Printable(_profile) + "; nothing reset");
            return;
        }
        Log::Info(" Request deletion of all data for profile " + Engine::Printable(_profile));
        try {
            manager->DeleteProfileData(_profile);
            // The deletion selects another profile but leaves the deleted chart's record in
            // memory; a save before the scene's reload (the app closed meanwhile) would write it
            // into that profile's file. The record of the profile now selected is taken instead.
            manager->LoadApp();
            auto* scenes = Scenes::SceneHandler::Instance.get();
            if (!scenes) throw std::runtime_error("no scene handler");
            scenes->LoadScene(Scenes::kMainScene, 0);
        } catch (const std::exception& e) {
            Log::Error("Error deleting data for profile " + Engine::Printable(_profile) + ": " + e.what());
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Error cycling profiles: ") + e.what());
    }
}

// The result means "may be cleared", not "was kept now". A missing manager or data handler, the
// manage profile and an invalid id all count as nothing to keep and give true.
bool EditCharts::ArchiveWeek(const DataPersistence::AppData& data) {
    try {
        auto* manager = DataPersistenceManager::Instance.get();
        if (!manager || !manager->dataHandler || data.profileId.empty() || data.profileId == manager->manageProfileId ||
            !DataPersistence::FileDataHandler::IsValidProfileId(data.profileId))
            return true;
        const DataPersistence::WeekArchive archive(manager->dataHandler->ProfileDirectory(data.profileId));
        const auto ended = Engine::LocalDateTime::Now();
        const auto history = archive.Load();
        // Kept already, and the chart not saved since: the app stopped before the chart was
        // cleared. Keeping it again would count the same week twice.
        if (!history.weeks.empty() && data.lastUpdated != 0 &&
            history.weeks.back().chartLastUpdated == data.lastUpdated)
            return true;
        const auto week = DataPersistence::WeekArchive::WeekOf(
            data, DataPersistence::WeekArchive::BeganOf(history, ended), ended);
        // WeekOf gave no week for this record, so there is nothing to append and clearing may go
        // ahead.
        if (!week) return true;
        if (!archive.Append(*week)) return false;
        // Set after the append has succeeded, so a week recorded for the undo is one that this
        // action itself put into the archive.
        justKept_ = *week;
        Log::Info("Week kept for profile {0}: {1} of {2} stars", Engine::Printable(data.profileId), week->starsGiven,
                  week->Slots());
        return true;
    } catch (const std::exception& e) {
        // A failure while loading or writing the archive gives false, which makes ApplyReset leave
        // the record as it is.
        Log::Error(std::string("Could not keep the finished week: ") + e.what());
        return false;
    }
}

// Charts changed without a week being kept add nothing: kept weeks of 12 and 7 stars with one such
// chart between them give 19.
int EditCharts::StarsKeptByLast() const {
    int kept = 0;
    for (const Changed& c : changed_)
        if (c.kept) kept += c.kept->starsGiven;
    return kept;
}

namespace {
// Pointers to the seven day members, Monday first, so that merging stars is a loop instead of
// seven separate lines.
constexpr bool Tasks::Task::*kDays[] = {
    &Tasks::Task::mondayStar, &Tasks::Task::tuesdayStar,  &Tasks::Task::wednesdayStar, &Tasks::Task::thursdayStar,
    &Tasks::Task::fridayStar, &Tasks::Task::saturdayStar, &Tasks::Task::sundayStar};

// The stars of `from` given on `to` as well.
void GiveStarsOf(const Tasks::Task& from, Tasks::Task& to) {
    // A star on either side stays: Monday and Wednesday in `from` with Wednesday and Friday in
    // `to` leave Monday, Wednesday and Friday in `to`. No star is taken away.
    for (bool Tasks::Task::*day : kDays) to.*day = to.*day || from.*day;
}

// A reset taken back: the goal, the rows and their stars as they were before it, with what was
// given or added since it kept as well.
void PutBack(const DataPersistence::AppData& before, DataPersistence::AppData& now, bool goals, bool tasks,
             bool stars) {
    // Unlike the rows, the goal is not merged: the earlier amount and reward replace what the
    // record holds now.
    if (goals) {
        now.goalAmount = before.goalAmount;
        now.goalReward = before.goalReward;
    }
    // Rows are left alone when goals alone were reset or when the record had no list before the
    // reset.
    if (!before.addedTasksList || (!tasks && !stars)) return;
    if (!now.addedTasksList) now.addedTasksList = std::make_shared<std::vector<Tasks::Task>>();
    // Builds a search condition for one task id. It refers to the id without copying it, so it
    // must be used while that row still exists.
    auto same = [](const std::string& id) { return [&id](const Tasks::Task& t) { return t.taskId == id; }; };
    std::vector<Tasks::Task>& rows = *now.addedTasksList;
    // The earlier rows are the base here, since the reset removed them, and rows added since go to
    // the end. With A and B before and B and C now, the result is A, B, C, where B has the stars
    // of both versions.
    if (tasks) {
        std::vector<Tasks::Task> back = *before.addedTasksList;
        for (const Tasks::Task& row : rows) {
            auto was = std::find_if(back.begin(), back.end(), same(row.taskId));
            if (was == back.end()) back.push_back(row);
            else GiveStarsOf(row, *was);
        }
        rows = std::move(back);  // in place: the grid and the tasks panel hold this very list
        return;
    }
    // After a stars reset the present rows are the base: the earlier stars are added to rows with
    // the same id. A row added since stays as it is, and one removed since does not come back.
    for (Tasks::Task& row : rows) {
        auto was = std::find_if(before.addedTasksList->begin(), before.addedTasksList->end(), same(row.taskId));
        if (was != before.addedTasksList->end()) GiveStarsOf(*was, row);
    }
}
}  // namespace

// The function returned captures copies and not `this`, and looks the manager up again when it
// runs. A chart whose record cannot be edited is logged and passed over, and its kept week is left
// in the archive.
std::function<void()> EditCharts::UndoOfLast() const {
    return [changed = changed_, goals = lastGoals_, tasks = lastTasks_, stars = lastStars_] {
        auto* manager = DataPersistenceManager::Instance.get();
        if (!manager || !manager->dataHandler) return;
        for (const Changed& c : changed) {
            Goal::DisplayGoalReward::CountQuietly(c.id);
            // The week stays in Past weeks unless the chart has its stars back.
            if (!manager->EditRecord(
                    c.id, [&](DataPersistence::AppData& now) { PutBack(c.before, now, goals, tasks, stars); })) {
                Log::Warning("The reset of profile {0} could not be taken back", Engine::Printable(c.id));
                continue;
            }
            if (c.kept) {
                const DataPersistence::WeekArchive archive(manager->dataHandler->ProfileDirectory(c.id));
                const auto written = archive.Update([&](DataPersistence::WeekHistory& history) {
                    auto& weeks = history.weeks;
                    // Searched from the newest week back, as the one to remove is most likely near
                    // the end. Both the end time and the chart's save stamp must match, so another
                    // week of the chart is not removed in its place.
                    for (auto w = weeks.rbegin(); w != weeks.rend(); ++w)
                        if (w->ended == c.kept->ended && w->chartLastUpdated == c.kept->chartLastUpdated) {
                            // A reverse iterator's base lies one place after the element it shows,
                            // hence the step on. With three weeks and w at the last, w.base() is
                            // the end and std::next(w).base() is index 2, the week meant. The
                            // erase invalidates w, so the loop has to stop right after it.
                            weeks.erase(std::next(w).base());
                            break;
                        }
                });
                if (!written) Log::Warning("The kept week of profile {0} stays in Past weeks", Engine::Printable(c.id));
            }
            Log::Info("Reset taken back for profile {0}", Engine::Printable(c.id));
        }
    };
}

// Clears what the pressed flags ask for. Resetting goals alone removes no stars and so skips the
// archive. Past the archive step the result is true even when the record has no task list, so such
// a chart still counts as changed.
bool EditCharts::ApplyReset(DataPersistence::AppData& data) {
    // The week is kept before anything of it is cleared, its goal included; a week that could
    // not be kept is not cleared.
    if ((isResetStarsPressed || isResetTasksPressed) && !ArchiveWeek(data)) {
        Log::Warning("The week of profile {0} was not kept; nothing of it was cleared",
                     Engine::Printable(data.profileId));
        weeksNotKept_.push_back(data.profileName);
        return false;
    }
    if (isResetGoalsPressed) {
        data.goalAmount = 0;
        data.goalReward.clear();
        Log::Info("Reset Goals for profile " + Engine::Printable(data.profileId));
    }
    // The rows stay and lose their stars, which is what lets PutBack match them by task id later.
    if (isResetStarsPressed && data.addedTasksList) {
        for (auto& task : *data.addedTasksList) {
            task.mondayStar = task.tuesdayStar = task.wednesdayStar = task.thursdayStar = false;
            task.fridayStar = task.saturdayStar = task.sundayStar = false;
            Log::Info("Reset stars for task " + Engine::Printable(task.taskId) + " for profile " +
                      Engine::Printable(data.profileId));
        }
    }
    if (isResetTasksPressed && data.addedTasksList) {
        // In place: the chart grid and the tasks panel hold the very same list.
        data.addedTasksList->clear();
        Log::Info("Added task list cleared for profile " + Engine::Printable(data.profileId));
    }
    return true;
}

}  // namespace Larkspur
