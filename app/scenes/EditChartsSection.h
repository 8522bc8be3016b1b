#pragma once
#include "engine/core/Object.h"

namespace Larkspur {
class EditCharts;
}
namespace Larkspur::Icons {
class IconManager;
}
namespace Larkspur::Profiles {
class EditProfilePopulator;
class ProfileMultiSelector;
}  // namespace Larkspur::Profiles

namespace Larkspur::Scenes {

struct EditChartsParts {
    Engine::Object* newWeekButton = nullptr;
    Engine::Object* panel = nullptr;        // carries EditCharts; starts hidden
    Engine::Object* list = nullptr;         // the tickable items, one per chart
    Engine::Object* choosePage = nullptr;   // the list, tick-all and the next control
    Engine::Object* actionsPage = nullptr;  // the five actions, shown once charts are chosen
    EditCharts* editCharts = nullptr;
    Profiles::ProfileMultiSelector* selector = nullptr;
    Profiles::EditProfilePopulator* populator = nullptr;
};

// The new week of the chart list: the new-week button and the edit-charts panel it opens. The
// parent ticks charts (or ticks them all), goes on, and picks one action: reset stars, goals,
// tasks or all, or delete the charts (a long press, so that no tap deletes a chart by mistake).
// Each opening lists the charts on disk afresh with none ticked. Items are named "EditChart"
// followed by the chart id.
// The new-week button at the top left of the page; made before the chart list so that the list's
// pop-ups cover it.
Engine::Object& BuildNewWeekButton(Engine::Object& page);
// The panel, above everything else of the page.
EditChartsParts BuildEditCharts(Engine::Object& page, Engine::Object& newWeekButton, Icons::IconManager* icons);

// One item of the edit-charts list: the tick box on its root, the chart's letter or icon, its name.
void EditChartItemTemplate(Engine::Object& root);

}  // namespace Larkspur::Scenes
