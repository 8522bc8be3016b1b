/*
 * Builds the star rows of the open chart and carries each star toggle into that chart's record.
 * LoadData shares the record's task list and schedules LoadChart, which drops tasks the catalogue
 * no longer has, clears the old rows and builds new ones. SetStarState flips a day flag in the
 * same shared list, hands the list to the persistence manager and, when a star was removed, offers
 * an undo. That undo works on the record by chart id and not through the grid.
 */
#include "app/tasks/PopulateStarChartGrid.h"

#include <algorithm>

#include "app/goal/DisplayGoalReward.h"
#include "app/info/UndoBar.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/stars/Star.h"
#include "app/tasks/TaskId.h"
#include "app/tasks/TaskRow.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Tasks {

using DataPersistence::DataPersistenceManager;
using Engine::Log;

// The pointer leads into the task passed in, so it is good only while that task stays where it is:
// adding to or erasing from the list that holds it can leave it dangling. Ids are compared as
// text, so "0", "8" and "01" all give nullptr.
bool* PopulateStarChartGrid::StarFlag(Task& task, const std::string& starId) {
    if (starId == "1") return &task.mondayStar;
    if (starId == "2") return &task.tuesdayStar;
    if (starId == "3") return &task.wednesdayStar;
    if (starId == "4") return &task.thursdayStar;
    if (starId == "5") return &task.fridayStar;
    if (starId == "6") return &task.saturdayStar;
    if (starId == "7") return &task.sundayStar;
    return nullptr;
}

void PopulateStarChartGrid::LoadData(DataPersistence::AppData& data) {
    // A record without rows gets a list of its own, so the grid and the record share one.
    if (!data.addedTasksList) data.addedTasksList = std::make_shared<std::vector<Task>>();
    addedTasksList = data.addedTasksList;
    // The list is in place at once, but the rows follow only after the delay, so until then the
    // grid can still show those of the list before.
    Invoke(kRebuildDelay, [this] { LoadChart(); });
}

// Without a list of its own the grid leaves the record's list alone instead of overwriting it with
// null.
void PopulateStarChartGrid::SaveData(DataPersistence::AppData& data) {
    if (addedTasksList) data.addedTasksList = addedTasksList;
}

// The order matters: missing tasks go first so that no row is built for them, old rows go before
// new ones come, and the empty-chart note is decided last because the check may have removed the
// final task. With the canvas missing or inactive nothing is checked or built.
void PopulateStarChartGrid::LoadChart() {
    auto* canvas = chartCanvasGO.get();
    if (!canvas || !canvas->activeInHierarchy()) return;
    CheckMissingTasks();
    ClearGrid();
    PopulateGrid();
    if (auto* empty = emptyChartGO.get()) empty->SetActive(!addedTasksList || addedTasksList->empty());
}

void PopulateStarChartGrid::CheckMissingTasks() {
    if (!addedTasksList) return;
    // Without a catalogue to compare with (none referenced, or none loaded: the manage record
    // could not be read), nothing is known to be missing. Dropping every row here would empty
    // the chart's file at its next save.
    auto* catalogue = taskList.get();
    if (!catalogue || !catalogue->tasksList || catalogue->tasksList->empty()) {
        Log::Warning("Pop Grid\nNo task catalogue to check the chart's tasks against");
        return;
    }
    // The loop walks a copy because erasing from the list being walked would invalidate its
    // iterators.
    const std::vector<Task> snapshot = *addedTasksList;
    for (const Task& task : snapshot) {
        const auto& known = *catalogue->tasksList;
        const bool found = std::any_of(known.begin(), known.end(),
                                       [&](const Task& t) { return t.taskId == task.taskId; });
        if (found) continue;
        // Each pass erases one entry, the first with this id. Two rows sharing a missing id are
        // both in the copy, so two passes remove both.
        auto it = std::find_if(addedTasksList->begin(), addedTasksList->end(),
                               [&](const Task& t) { return t.taskId == task.taskId; });
        if (it != addedTasksList->end()) addedTasksList->erase(it);
        Log::Info("Pop Grid\nRemoving task from profile chart addedTasksList: " + Engine::Printable(task.taskId) +
                  "\nTask not found.");
    }
}

void PopulateStarChartGrid::ClearGrid() {
    auto* content = gridContentGO.get();
    if (!content) return;
    // Runs from the end so that removing a child does not shift those still to be visited, and
    // stops at 1 to spare child 0. With no children it starts at -1 and does nothing.
    for (int i = content->childCount() - 1; i >= 1; --i) {
        Engine::Object* child = content->child(i);
        if (child->tag != "ManageOnly") runtime().Destroy(*child);
    }
}

void PopulateStarChartGrid::PopulateGrid() {
    Log::Info("Populating starchart grid with task rows & stars");
    auto* content = gridContentGO.get();
    if (!content || !addedTasksList) return;
    // A copy: building a row runs its set-up steps, which must not pull the list away.
    const std::vector<Task> tasks = *addedTasksList;
    for (const Task& task : tasks) {
        Engine::Object& row = runtime().Instantiate(taskRowGO, *content, "TaskRow");
        // Each new row goes in directly below child 0 and pushes the earlier ones down, so tasks
        // A, B, C appear as C, B, A. The minimum keeps the index in range when the content was
        // empty: one child then gives index 0.
        row.SetSiblingIndex(std::min(1, content->childCount() - 1));

        if (row.childCount() > 0)
            if (auto* tile = row.child(0)->GetComponent<TaskId>()) {
                tile->taskId = task.taskId;
                tile->taskName = task.taskName;
                tile->taskColourId = task.taskColourId;
                tile->taskIconId = task.taskIconId;
                if (auto* icons = iconManager.get()) icons->TryGetIconSprite(task.taskIconId, tile->taskSprite);
            }

        // StarFlag needs a task it may change, while the loop's is const; this copy is only read
        // from.
        Task flags = task;
        for (Stars::Star* star : row.GetComponentsInChildren<Stars::Star>(true)) {
            if (bool* flag = StarFlag(flags, star->starId)) star->isAdded = *flag;
            else Log::Error(kStarIdError);
        }
    }

    // Rows are named by their place from the top, "Row1" first, so that scripts can name them.
    int place = 0;
    // Destroyed rows can still be among the children and are skipped, as are children without a
    // TaskRow, so the numbers have no gaps. With tasks A, B, C shown in reverse, "Row1" is C.
    for (Engine::Object* child : content->children())
        if (!child->isDestroyed() && child->GetComponent<TaskRow>()) child->name = "Row" + std::to_string(++place);
}

void PopulateStarChartGrid::SetStarState(const std::string& _taskId, const std::string& _starId) {
    Log::Info("Star " + Engine::Printable(_starId) + " linked to task " + Engine::Printable(_taskId) +
              " \nSwitching state");
    if (!addedTasksList) return;
    auto it = std::find_if(addedTasksList->begin(), addedTasksList->end(),
                           [&](const Task& t) { return t.taskId == _taskId; });
    if (it == addedTasksList->end()) return;
    bool takenBack = false;
    // The flag is flipped in the shared list itself. Going from true to false counts as taken back
    // and leads to the undo offer; giving a star does not.
    if (bool* flag = StarFlag(*it, _starId)) {
        *flag = !*flag;
        takenBack = !*flag;
    } else {
        Log::Error(kStarIdError);
    }
    // Written into this grid's chart, whichever profile is selected; the rows stay as they are.
    if (auto* manager = DataPersistenceManager::Instance.get())
        manager->EditRecord(
            selectedProfileId, [this](DataPersistence::AppData& data) { data.addedTasksList = addedTasksList; }, false);
    if (takenBack) OfferGiveBack(selectedProfileId, _taskId, _starId);
}

void PopulateStarChartGrid::OfferGiveBack(const std::string& chart, const std::string& taskId,
                                          const std::string& starId) {
    // Chart, task and star ids are captured by value, so the undo still reaches the right chart
    // after the grid has opened another one.
    Info::Undo::Offer(Engine::Tr("Star taken back"), [chart, taskId, starId] {
        auto* manager = DataPersistenceManager::Instance.get();
        if (!manager) return;
        Goal::DisplayGoalReward::CountQuietly(chart);
        manager->EditRecord(chart, [&](DataPersistence::AppData& data) {
            if (!data.addedTasksList) return;
            // Sets the flag to true instead of flipping it, so a star given again in the meantime
            // stays. If the task has left the chart, no flag changes.
            for (Task& task : *data.addedTasksList)
                if (task.taskId == taskId)
                    if (bool* flag = StarFlag(task, starId)) *flag = true;
        });
        Log::Info("Star " + Engine::Printable(starId) + " of task " + Engine::Printable(taskId) + " given back");
    });
}

}  // namespace Larkspur::Tasks
