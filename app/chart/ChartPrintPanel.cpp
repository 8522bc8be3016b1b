/*
 * Prints the open chart as this week, a blank week or an archived week. Each of the three print
 * methods gives Print a function that makes its page from the record found by OpenRecord. Print
 * hands the page either to the front end's print sheet, if one is set, or to PrintAndOpen, then
 * closes the panel and reports the outcome. Only the second route can return a file path.
 */
#include "app/chart/ChartPrintPanel.h"

#include "app/chart/ChartSceneManager.h"
#include "app/chart/PastWeeksList.h"
#include "app/info/InfoManager.h"
#include "app/info/WarningManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/print/ChartPrint.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/device/LocalDateTime.h"
#include "engine/locale/Translation.h"

namespace Larkspur {

using Print::ChartPrint;

// Returns a borrowed pointer into the manager's data, for use within the current call, or nullptr
// when no record is loaded, no chart view is set or the profiles differ.
const DataPersistence::AppData* ChartPrintPanel::OpenRecord() const {
    auto* manager = DataPersistence::DataPersistenceManager::Instance.get();
    auto* view = chart.get();
    if (!manager || !manager->HasAppData() || !view) return nullptr;
    // Only the record of the chart on the screen is printed, never another profile's.
    if (manager->appData->profileId != view->GetProfileId()) return nullptr;
    return manager->appData.get();
}

template <class Make>
std::optional<std::filesystem::path> ChartPrintPanel::Print(Make make) {
    const DataPersistence::AppData* record = OpenRecord();
    // With a sheet set but no record, control falls through to the failure below, so the user
    // still reads that no chart is open.
    if (ChartPrint::sheet && record) {
        // The front end's own print sheet takes the page: nothing is written here.
        const std::string refused = ChartPrint::sheet(make(*record));
        if (auto* p = panel.get()) {
            if (auto* anim = p->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
            else p->SetActive(false);
        }
        // An empty string means the sheet accepted the page; any other text is the reason shown to
        // the user.
        if (!refused.empty())
            if (auto* warnings = Info::WarningManager::Instance.get())
                warnings->DisplayWarning(Engine::TrF("The chart could not be printed.\n{0}", refused));
        // Empty even after success, as there is no file to name; callers can't take it as a
        // failure.
        return std::nullopt;
    }
    const Engine::Result<std::filesystem::path> printed = record ? ChartPrint::PrintAndOpen(make(*record))
                                                                 : Engine::Result<std::filesystem::path>::Failure(
                                                                       Engine::Tr("No chart is open."));
    std::optional<std::filesystem::path> file;
    if (printed) file = printed.value();
    if (auto* p = panel.get()) {
        if (auto* anim = p->GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
        else p->SetActive(false);
    }
    if (file) {
        if (auto* info = Info::InfoManager::Instance.get())
            info->DisplayInfo(Engine::TrF("The chart is saved as\n{0}\nin {1}", file->filename().string(),
                                          file->parent_path().string()),
                              Engine::Tr("Printed"));
    } else if (auto* warnings = Info::WarningManager::Instance.get()) {
        warnings->DisplayWarning(Engine::TrF("The chart could not be printed.\n{0}", printed.reason()));
    }
    return file;
}

std::optional<std::filesystem::path> ChartPrintPanel::PrintThisWeek() {
    return Print(
        [](const DataPersistence::AppData& r) { return ChartPrint::ThisWeek(r, Engine::LocalDateTime::Now()); });
}

std::optional<std::filesystem::path> ChartPrintPanel::PrintBlank() {
    return Print([](const DataPersistence::AppData& r) { return ChartPrint::Blank(r, Engine::LocalDateTime::Now()); });
}

std::optional<std::filesystem::path> ChartPrintPanel::PrintWeek(const DataPersistence::ArchivedWeek& week) {
    // Capturing the week by reference is enough, because Print runs the function before it
    // returns.
    return Print([&week](const DataPersistence::AppData& r) { return ChartPrint::PastWeek(r, week); });
}

void ChartPrintPanel::ChoosePastWeek() {
    // The panel closes even when the list or the chart view is missing; in that case nothing opens
    // in its place.
    if (auto* p = panel.get()) p->SetActive(false);
    if (auto* list = pastWeeks.get())
        if (auto* view = chart.get()) list->Open(view->GetProfileId());
}

}  // namespace Larkspur
