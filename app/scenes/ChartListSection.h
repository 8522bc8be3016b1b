#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Responsive.h"

namespace Engine {
class ScrollRect;
}
namespace Larkspur {
class ChartSceneManager;
}
namespace Larkspur::Profiles {
class PopulateChildProfiles;
class ProfileCreator;
}  // namespace Larkspur::Profiles

namespace Larkspur::Scenes {

// What the chart list section makes, for the scene to wire further.
struct ChartListParts {
    Engine::Object* canvas = nullptr;
    Engine::Object* list = nullptr;  // the chart buttons' parent, the content of the scroll view
    Engine::ScrollRect* scroll = nullptr;
    Profiles::PopulateChildProfiles* populator = nullptr;
    Profiles::ProfileCreator* creator = nullptr;
    Engine::Object* createPanel = nullptr;
    Engine::Object* iconPanel = nullptr;
};

// Character limits of the chart name: what fits the chart button and the chart view's title.
inline constexpr int kChartNameLimit = 14;

// The chart list: one button per chart (popping up one after another) in a scroll view below the
// title and the buttons the caller provides (ArrangeChartListPage places them), the new-chart button, and the creation
// pop-up with its name field and icon selection. canvasRoot is the list's screen (the chart list canvas, tagged
// "ProfileCanvas", or a page on it). newWeekButton (may be null) is hidden while the creation
// panel is open.
ChartListParts BuildChartList(Engine::Object& canvasRoot, ChartSceneManager* chartSceneManager,
                              Engine::Object* newWeekButton);

// Arranges the chart list's page for the screen: the title beside the navigation tab and the
// information button, the new week's and the tasks' buttons under it, the chart buttons in as
// many columns as the width holds, and the new chart's button at the bottom (upright) or on the
// line of the other two (on its side).
void ArrangeChartListPage(Engine::Object& page, const Engine::LayoutRoom& room);

// The chart-list button template.
void ChartButtonTemplate(Engine::Object& root);

}  // namespace Larkspur::Scenes
