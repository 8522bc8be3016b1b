#pragma once
#include <filesystem>
#include <optional>

#include "app/persistence/WeekArchive.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Larkspur {

class ChartSceneManager;
class PastWeeksList;

// The chart view's print choices: this week as it stands, a past week (picked in the past
// weeks), or a blank chart for the coming week with the same rows. The page is written into the
// documents folder and opened in the desktop's viewer; the parent is told where it is.
class ChartPrintPanel : public Engine::Component {
public:
    Engine::Ref<Engine::Object> panel;
    Engine::Ref<ChartSceneManager> chart;
    Engine::Ref<PastWeeksList> pastWeeks;

    std::optional<std::filesystem::path> PrintThisWeek();
    std::optional<std::filesystem::path> PrintBlank();
    std::optional<std::filesystem::path> PrintWeek(const DataPersistence::ArchivedWeek& week);
    // Opens the past weeks, where a week's page has its own print button.
    void ChoosePastWeek();

private:
    const DataPersistence::AppData* OpenRecord() const;
    template <class Make>
    std::optional<std::filesystem::path> Print(Make make);
};

}  // namespace Larkspur
