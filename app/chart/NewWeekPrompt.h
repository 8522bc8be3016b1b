#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class Object;
class Text;
}  // namespace Engine

namespace Larkspur {

class EditCharts;

// The week turning over: opened in a new calendar week (from the first day of the week the app
// uses, at 00:00) with stars left on charts from an earlier week, the chart list asks once,
// "A new week has begun", with each chart's stars of last week: start the new week (the stars
// cleared as the New week panel clears them, each week kept in Past weeks first) or keep going.
// With "Start each new week by itself" on it starts the week without asking. A chart with no
// record of when its week began (saved before past weeks were kept) is not asked about.
class NewWeekPrompt : public Engine::Component {
public:
    // Settings-store keys: the first day of the week last asked about (YYYY-MM-DD), and the
    // parent's choice to start each week by itself (int, 1 on).
    static constexpr const char* kAskedKey = "new_week_asked";
    static constexpr const char* kByItselfKey = "new_week_by_itself";
    static constexpr double kCheckDelay = 0.3;  // past the list's first build

    Engine::Ref<Engine::Object> panel;  // set in the scene
    Engine::Ref<Engine::Text> summaryText;
    Engine::Ref<EditCharts> editCharts;

    void OnStart() override;

    // The charts whose open week began before this week and that hold stars.
    struct Due {
        std::string id, name;
        int stars = 0;
    };
    static std::vector<Due> DueCharts();
    void Check();
    // Shows the question for the charts due now (none: nothing).
    void Ask();
    void StartWeek();
    void StartEveryWeekByItself();
    void KeepGoing();
    // Closed for now (a child at the list): asked again at the next start.
    void Later();

private:
    static std::string ThisWeek();
    void MarkAsked();
    std::vector<Due> due_;
};

}  // namespace Larkspur
