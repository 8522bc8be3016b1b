#pragma once

namespace Engine {
class Object;
}
namespace Larkspur {
class EditCharts;
class NewWeekPrompt;
}  // namespace Larkspur

namespace Larkspur::Scenes {

// The chart list's question when a new week has begun ("NewWeekPrompt"): last week's stars of
// each chart, "Start the new week", "Start each new week by itself", "Keep going" (the parent's,
// behind the PIN) and "Later".
NewWeekPrompt& BuildNewWeekPrompt(Engine::Object& page, EditCharts& editCharts);

}  // namespace Larkspur::Scenes
