#pragma once
#include <functional>

#include "app/persistence/WeekArchive.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

namespace Larkspur {

// One past week's grid as it was, read-only, with the live chart's look: a row per task (its
// tile in the task's colour with icon and name) and the seven stars, given ones at full colour
// and the others dimmed, as the chart draws them. Nothing here can be tapped to change.
class PastWeekView : public Engine::Component {
public:
    Engine::Ref<Engine::Object> panel;        // the screen; shown by Show
    Engine::Ref<Engine::Object> gridContent;  // the rows' parent
    Engine::Ref<Engine::Text> title;          // the week's dates
    Engine::Ref<Engine::Text> summary;        // stars, goal, reward
    // Builds one row: "TaskTile/Tile" (image) with "Icon" (image) and "Name" (text), and the
    // star images "Star1" to "Star7".
    Engine::Template rowTemplate;
    Engine::Color starColour = Engine::Color::White();  // a given star's, as on the live chart

    DataPersistence::ArchivedWeek week;  // the week shown

    void Show(const DataPersistence::ArchivedWeek& shown);
    void Close();
};

}  // namespace Larkspur
