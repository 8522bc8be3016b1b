/*
 * Finds charts still holding stars from an earlier week and starts the new week for them, by
 * itself or after asking. OnStart delays Check, which stops if this week was already answered,
 * then fills due_ and goes on to StartWeek or Ask. StartWeek leaves the archiving and clearing to
 * EditCharts and offers its undo together with the settings as read at its start. The stored date
 * of the week's first day is what keeps the question from returning within the same week.
 */
#include "app/chart/NewWeekPrompt.h"

#include <algorithm>
#include <functional>

#include "app/audio/SoundManager.h"
#include "app/chart/EditCharts.h"
#include "app/info/InfoManager.h"
#include "app/info/UndoBar.h"
#include "app/persistence/ChartOrder.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/WeekArchive.h"
#include "engine/core/Object.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Text.h"

namespace Larkspur {

using DataPersistence::DataPersistenceManager;
using Engine::Settings;

namespace {
// Each given day adds one, so a task with Monday and Wednesday counts 2 and a full row 7. No
// record list gives 0.
int StarsOf(const DataPersistence::AppData& record) {
    int stars = 0;
    if (record.addedTasksList)
        for (const auto& t : *record.addedTasksList)
            stars += t.mondayStar + t.tuesdayStar + t.wednesdayStar + t.thursdayStar + t.fridayStar + t.saturdayStar +
                     t.sundayStar;
    return stars;
}
}  // namespace

std::string NewWeekPrompt::ThisWeek() {
    return DataPersistence::WeekArchive::SpanHolding(Engine::LocalDateTime::Now()).monday.ToString().substr(0, 10);
}

std::vector<NewWeekPrompt::Due> NewWeekPrompt::DueCharts() {
    std::vector<Due> due;
    auto* manager = DataPersistenceManager::Instance.get();
    if (!manager || !manager->dataHandler) return due;
    const auto now = Engine::LocalDateTime::Now();
    const auto weekBegan = DataPersistence::WeekArchive::SpanHolding(now).monday.Date();
    const auto& profiles = manager->SceneProfiles();
    for (const std::string& id : DataPersistence::ChartOrder::Sorted(profiles)) {
        const auto* record = profiles.Find(id);
        const int stars = record ? StarsOf(*record) : 0;
        // Skips charts without stars before their archive is read. It also covers a missing
        // record, which counts as 0 stars, so `record` can be used without a check further down.
        if (stars == 0) continue;
        const DataPersistence::WeekArchive archive(manager->dataHandler->ProfileDirectory(id));
        const auto history = archive.Load();
        // A chart with no record of when its week began (saved before past weeks were kept)
        // cannot tell an earlier week's stars from this week's: it is not asked about.
        if (history.weeks.empty() && !history.since) continue;
        // Strictly before: if this week began on the 8th, a chart whose open week began on the 3rd
        // is due, while one begun on the 8th is not.
        if (DataPersistence::WeekArchive::BeganOf(history, now) < weekBegan)
            due.push_back({id, record->profileName, stars});
    }
    return due;
}

void NewWeekPrompt::OnStart() {
    Invoke(kCheckDelay, [this] { Check(); });
}

// When nothing is due the week is not marked as answered, so a later start in the same week checks
// again.
void NewWeekPrompt::Check() {
    if (Settings::GetString(kAskedKey) == ThisWeek()) return;
    due_ = DueCharts();
    if (due_.empty()) return;
    if (Settings::GetInt(kByItselfKey, 0) == 1) {
        Engine::Log::Info("A new week has begun: started by itself");
        StartWeek();
        return;
    }
    Ask();
}

void NewWeekPrompt::Ask() {
    // Looked up afresh, since the undo of StartWeek calls this directly and due_ would still
    // describe the charts from before the reset.
    due_ = DueCharts();
    if (due_.empty()) return;
    std::string lines;
    for (const Due& d : due_)
        lines += (lines.empty() ? "" : "\n") + Engine::TrF("{0}: {1} \u2605 last week", d.name, d.stars);
    if (auto* t = summaryText.get()) t->text = lines;
    Engine::Log::Info("A new week has begun: asking about {0} charts", due_.size());
    if (auto* p = panel.get()) p->SetActive(true);
}

// Shared by starting the week and keeping going: both settle the question until ThisWeek gives
// another date.
void NewWeekPrompt::MarkAsked() {
    Settings::SetString(kAskedKey, ThisWeek());
    Settings::Save();
    if (auto* p = panel.get()) p->SetActive(false);
}

void NewWeekPrompt::StartWeek() {
    // As it stood before: an undo puts it back and asks again.
    const std::string asked = Settings::GetString(kAskedKey);
    const int byItself = Settings::GetInt(kByItselfKey, 0);
    std::vector<std::string> ids;
    int kept = 0;
    for (const Due& d : due_) ids.push_back(d.id);
    std::vector<std::string> notKept;
    std::function<void()> takeBack;
    // UndoOfLast must follow ResetStarsOf, which fills the list it copies. Without an EditCharts
    // takeBack stays empty and no undo is offered below.
    if (auto* edit = editCharts.get()) {
        notKept = edit->ResetStarsOf(ids);
        takeBack = edit->UndoOfLast();
    }
    // Charts whose week was not kept are left out: with 5, 3 and 7 stars due and the second
    // failing, kept is 12.
    for (const Due& d : due_)
        if (std::find(notKept.begin(), notKept.end(), d.id) == notKept.end()) kept += d.stars;
    MarkAsked();
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
    // One failed chart is enough to drop the undo offer; ResetStarsOf has already shown its
    // warning by then.
    if (!notKept.empty() || !takeBack) return;
    Info::Undo::Offer(
        Engine::TrNF("New week started: {0} star kept in Past weeks", "New week started: {0} stars kept in Past weeks",
                     static_cast<unsigned long>(kept), kept),
        [takeBack, asked, byItself, self = Engine::Ref<NewWeekPrompt>(*this)] {
            takeBack();
            Settings::SetString(kAskedKey, asked);
            Settings::SetInt(kByItselfKey, byItself);
            Settings::Save();
            Engine::Log::Info("A new week has begun: taken back");
            // The question is there again, for the parent to answer again.
            if (self) self->Ask();
        });
}

void NewWeekPrompt::StartEveryWeekByItself() {
    // Reaches the store through the Save in MarkAsked, which StartWeek calls.
    Settings::SetInt(kByItselfKey, 1);
    StartWeek();
}

void NewWeekPrompt::KeepGoing() {
    Engine::Log::Info("A new week has begun: kept going");
    MarkAsked();
}

// Unlike KeepGoing this leaves the stored date alone, so Check can ask again.
void NewWeekPrompt::Later() {
    if (auto* p = panel.get()) p->SetActive(false);
}

}  // namespace Larkspur
