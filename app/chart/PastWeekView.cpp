/*
 * Fills a panel with one archived week: its label, its star and goal lines, and a grid row for
 * each task with seven day cells. Show keeps its own copy of the week, replaces the rows of the
 * week shown before and opens the panel at the end, once the content is in place. Missing scene
 * objects are passed over, so the texts and the panel still work without a grid or a row template.
 */
#include "app/chart/PastWeekView.h"

#include <array>

#include <fmt/format.h>

#include "app/chart/PastWeeksList.h"
#include "app/icons/IconCatalogue.h"
#include "app/presentation/ReadableText.h"
#include "app/stars/Star.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "app/widgets/ColourConverter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Larkspur {

using DataPersistence::WeekArchive;

void PastWeekView::Show(const DataPersistence::ArchivedWeek& shown) {
    week = shown;
    if (auto* t = title.get()) t->text = WeekArchive::Label(WeekArchive::SpanOf(week), true);
    if (auto* s = summary.get()) s->text = PastWeeksList::StarsText(week) + "\n" + PastWeeksList::GoalText(week);
    Engine::Object* grid = gridContent.get();
    if (grid && rowTemplate) {
        // Rows are told from the grid's other children by their name, so the "Row" prefix given to
        // new rows below must stay the same as the one tested here.
        for (Engine::Object* child : grid->children())
            if (child->name.rfind("Row", 0) == 0) runtime().Destroy(*child);
        const Utility::ColourConverter colours;
        int n = 0;
        // As the live grid shows its rows: the task added last at the top.
        for (auto it = week.rows.rbegin(); it != week.rows.rend(); ++it) {
            const auto& row = *it;
            Engine::Object& o = runtime().Instantiate(rowTemplate, *grid, "Row" + std::to_string(++n));
            // The name reads on the task's colour as it does on the live chart.
            Engine::Object* nameObject = o.FindChild("TaskTile/Tile/Name");
            auto* nameText = nameObject ? nameObject->GetComponent<Engine::Text>() : nullptr;
            // Text and background are chosen together from the task's colour. The name's own
            // colour goes in as the starting point, so it has to be read before it is overwritten.
            const auto readable = ReadableText::On(colours.GetColourFromHex(row.taskColourId),
                                                   nameText ? nameText->color : Engine::Color::Black(),
                                                   Engine::Color::White());
            if (nameText) nameText->color = readable.text;
            if (auto* tile = o.FindChild("TaskTile/Tile"))
                if (auto* image = tile->GetComponent<Engine::Image>()) image->color = readable.background;
            if (auto* icon = o.FindChild("TaskTile/Tile/Icon"))
                if (auto* image = icon->GetComponent<Engine::Image>()) {
                    image->sprite = Icons::IconCatalogue::SpriteOf(row.taskIconId);
                    // Without a sprite for the icon id the image is switched off, so no empty
                    // picture is drawn.
                    image->SetEnabled(image->sprite != nullptr);
                }
            if (nameText) nameText->text = Tasks::GenerateDefaultTasks::ShownName(row.taskId, row.taskName);
            // Cells are named from 1 and days are stored from 0: d = 0 fills Star1 and d = 6 fills
            // Star7. A cell missing from the template is skipped.
            for (int d = 0; d < 7; ++d) {
                auto* cell = o.FindChild("Star" + std::to_string(d + 1));
                auto* image = cell ? cell->GetComponent<Engine::Image>() : nullptr;
                if (!image) continue;
                // As the live chart draws its stars: gold where given, else dimmed with an outline.
                const bool given = row.days[static_cast<std::size_t>(d)];
                Engine::Color c = starColour;
                c.a = given ? 1.0f : Stars::Star::kDimOpacity;
                image->color = c;
                if (auto* outline = cell->FindChild("Outline")) outline->SetActive(!given);
                if (auto* rim = cell->FindChild("Given")) rim->SetActive(given);
            }
        }
    }
    if (auto* p = panel.get()) p->SetActive(true);
}

// Hides the panel and leaves its rows in place; the next Show replaces them.
void PastWeekView::Close() {
    if (auto* p = panel.get()) p->SetActive(false);
}

}  // namespace Larkspur
