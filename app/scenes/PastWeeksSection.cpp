#include "app/scenes/PastWeeksSection.h"

#include "app/chart/ChartPrintPanel.h"
#include "app/chart/ChartSceneManager.h"
#include "app/chart/PastWeekView.h"
#include "app/chart/PastWeeksList.h"
#include "app/scenes/ChartViewSection.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/CloseOnBack.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Text.h"

namespace Larkspur::Scenes {

using Engine::Object;
namespace W = SectionWidgets;

namespace {

constexpr float kListRowHeight = 72;
constexpr float kListRowPitch = 78;
// A past week's bar: its height, and where its dates go between its back and print buttons.
constexpr float kBarHeight = Theme::navTabTop + Theme::firstLineHeight;
constexpr float kDatesLeft = Theme::besideNavTab + 112;
constexpr float kDatesRight = 96;
constexpr float kDatesLine = 30;

// Whether the week's dates go on a line under the bar: too little room between its buttons.
bool DatesUnderBar(float screenWidth) { return screenWidth - kDatesLeft - kDatesRight < 120; }

// A screen's top bar: a back button on the left and a title.
Engine::Button& TopBar(Object& screen, const std::string& backLabel, const std::string& title, float backWidth) {
    auto& bar = UiKit::MakeImage(screen, "TopBar", Theme::surfaceAlt);
    UiKit::TopStrip(bar.object(), Theme::navTabTop + Theme::firstLineHeight);
    // Beside the navigation tab, level with it.
    auto& back = UiKit::MakeButton(bar.object(), "BackButton", backLabel, Theme::surface, Theme::ink, Theme::bodySize);
    UiKit::PlaceAt(back.object(), {0, 1}, {Theme::besideNavTab, -Theme::navTabTop - 4},
                   {backWidth, Theme::buttonHeight});
    auto& heading = UiKit::MakeHeading(bar.object(), "Title", title, Theme::headingSize);
    UiKit::Stretch(heading.object(), Theme::besideNavTab + backWidth + 8, 0, Theme::margin, 0);
    UiKit::ShrinkToFit(heading, Theme::bodySize);
    return back;
}

// Makes a button switch off a whole screen. The screen is held by a reference and tested, and
// nothing is destroyed, so the same screen can be shown again.
void Hides(Engine::Button& button, Object& screen) {
    W::OnClick(button, [s = Engine::Ref<Object>(screen)] {
        if (s) s->SetActive(false);
    });
}

}  // namespace

void PastWeekListRowTemplate(Object& root) {
    UiKit::TopStrip(root, kListRowHeight);
    root.rect.sizeDelta.x = -6;
    auto& card = root.AddComponent<Engine::Image>();
    card.color = Theme::surface;
    UiKit::Round(card, 0.18f);
    root.AddComponent<Engine::Button>();
    auto& dates = UiKit::MakeHeading(root, "Dates", "", 21);
    dates.alignment = Engine::TextAnchor::MiddleLeft;
    UiKit::Place(dates.object(), {0, 1}, {0.6f, 1}, {15, -38}, {0, -6});
    auto& year = UiKit::MakeText(root, "Year", "", Theme::smallSize, Engine::TextAnchor::MiddleLeft, Theme::ink);
    UiKit::Place(year.object(), {0.6f, 1}, {1, 1}, {0, -38}, {-15, -6});
    year.alignment = Engine::TextAnchor::MiddleRight;
    auto& stars = UiKit::MakeHeading(root, "Stars", "", 20);
    stars.alignment = Engine::TextAnchor::MiddleLeft;
    stars.color = Theme::primaryDark;
    UiKit::Place(stars.object(), {0, 0}, {0.36f, 0}, {15, 6}, {0, 34});
    auto& goal = UiKit::MakeText(root, "Goal", "", Theme::smallSize, Engine::TextAnchor::MiddleRight, Theme::ink);
    UiKit::Place(goal.object(), {0.36f, 0}, {1, 0}, {0, 6}, {-10, 34});
    // A long reward on a small phone shrinks on its line, then ends in an ellipsis.
    UiKit::ShrinkToFit(goal, Theme::minTextSize);
    for (Engine::Text* t : {&dates, &year, &stars, &goal}) t->raycastTarget = false;
}

PastWeeksParts BuildPastWeeks(Object& chartCanvas, ChartSceneManager& chart) {
    PastWeeksParts parts;

    // The two buttons, side by side under the grid.
    Object& strip = chartCanvas.AddChild("ChartActions");
    // Drawn before the chart's pop-ups, which cover it like the rest of the chart.
    if (Object* first = chartCanvas.FindChild("RenamePanel")) strip.SetSiblingIndex(first->siblingIndex());
    UiKit::Arrange(strip, [](Object& o, const Engine::LayoutRoom& room) {
        const ChartViewFrame f = ChartViewFrame::For(room.screen);
        UiKit::PlaceRect(o, f.actions, f.screen);
    });
    auto& pastButton = UiKit::MakeButton(strip, "PastWeeksButton", Engine::Tr("Past weeks"), Theme::surface, Theme::ink,
                                         Theme::smallSize);
    UiKit::Place(pastButton.object(), {0, 0}, {0.5f, 1}, {Theme::margin, 0}, {-Theme::gap / 2, 0});
    auto& printButton = UiKit::MakeButton(strip, "PrintButton", Engine::Tr("Print"), Theme::surface, Theme::ink,
                                          Theme::smallSize);
    UiKit::Place(printButton.object(), {0.5f, 0}, {1, 1}, {Theme::gap / 2, 0}, {-Theme::margin, 0});
    parts.pastWeeksButton = &pastButton.object();
    parts.printButton = &printButton.object();

    // The past weeks: the streak above a list that builds only the rows in view.
    Object& listScreen = UiKit::MakePanel(chartCanvas, "PastWeeksPanel", Theme::background);
    auto& listBack = TopBar(listScreen, Engine::Tr("< Chart"), Engine::Tr("Past weeks"), 104);
    auto& streak = UiKit::MakeHeading(listScreen, "Streak", "", Theme::bodySize);
    streak.color = Theme::primaryDark;
    // Beside the navigation tab on the left, the list below it.
    UiKit::Place(streak.object(), {0, 1}, {1, 1}, {52, -140}, {-12, -64});
    W::ScrollView rows = W::MakeVerticalScrollView(listScreen, "WeekListView", "WeekList", listScreen,
                                                   "WeekListScrollbar");
    UiKit::Stretch(*rows.viewport, 12, 12, 16, 146);
    UiKit::Place(rows.scrollbar->object(), {1, 0}, {1, 1}, {-12, 12}, {-6, -146});
    // The list sets its content's height itself: one pitch per week.
    rows.content->GetComponent<Engine::ContentSizeFitter>()->verticalFit =
        Engine::ContentSizeFitter::FitMode::Unconstrained;
    auto& empty = UiKit::MakeText(
        listScreen, "EmptyNote",
        Engine::Tr("No past weeks yet.\nA week is kept here when its stars are reset for a new week."), Theme::bodySize,
        Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    UiKit::Stretch(empty.object(), 30, 150, 30, 150);
    empty.raycastTarget = false;
    auto& list = listScreen.AddComponent<PastWeeksList>();
    list.panel = listScreen;
    list.viewport = *rows.viewport;
    list.content = *rows.content;
    list.scroll = *rows.scroll;
    list.streakText = streak;
    list.emptyNote = empty.object();
    list.rowTemplate = PastWeekListRowTemplate;
    list.rowPitch = kListRowPitch;
    list.goalColour = Theme::ink;
    list.reachedColour = Rgb(0x237A33);  // a deeper green than the theme's, to read on white
    Hides(listBack, listScreen);
    listScreen.AddComponent<Utility::CloseOnBack>();
    listScreen.SetActive(false);

    // A past week's grid as it was, with its own print button.
    Object& weekScreen = UiKit::MakePanel(chartCanvas, "PastWeekPanel", Theme::background);
    auto& weekBack = TopBar(weekScreen, Engine::Tr("< Weeks"), "", 104);
    auto& weekPrint = UiKit::MakeButton(*weekScreen.FindChild("TopBar"), "PrintButton", Engine::Tr("Print"),
                                        Theme::surface, Theme::ink, Theme::smallSize);
    // Level with the back button, at the bar's other end.
    UiKit::PlaceAt(weekPrint.object(), {1, 1}, {-Theme::margin, -Theme::navTabTop - 4}, {82, Theme::buttonHeight});
    // The week's dates between the back and print buttons; where that leaves them too little
    // room (a small phone), on a line of their own under the bar, the summary and the grid
    // lower by as much.
    auto* weekTitle = weekScreen.FindChild("TopBar/Title")->GetComponent<Engine::Text>();
    UiKit::Arrange(weekTitle->object(), [](Object& o, const Engine::LayoutRoom& room) {
        if (DatesUnderBar(room.screen.x))
            UiKit::Place(o, {0, 1}, {1, 1}, {Theme::besideNavTab, -(kBarHeight + kDatesLine)},
                         {-Theme::margin, -kBarHeight});
        else UiKit::Stretch(o, kDatesLeft, 0, kDatesRight, 0);
    });
    weekTitle->fontSize = 20;
    auto& summary = UiKit::MakeText(weekScreen, "Summary", "", 16, Engine::TextAnchor::MiddleCenter, Theme::ink);
    UiKit::Arrange(summary.object(), [](Object& o, const Engine::LayoutRoom& room) {
        UiKit::TopStrip(o, 58, 63);
        o.rect.anchoredPosition.y -= DatesUnderBar(room.screen.x) ? kDatesLine : 0;
    });
    Object& grid = BuildReadOnlyGrid(weekScreen);
    UiKit::Arrange(*grid.parent()->parent(), [](Object& o, const Engine::LayoutRoom& room) {
        UiKit::Stretch(o, 12, 22, 12, 126 + (DatesUnderBar(room.screen.x) ? kDatesLine : 0));
    });
    auto& week = weekScreen.AddComponent<PastWeekView>();
    week.panel = weekScreen;
    week.gridContent = grid;
    week.title = *weekTitle;
    week.summary = summary;
    week.rowTemplate = ReadOnlyTaskRowTemplate;
    week.starColour = Theme::star;
    list.weekView = week;
    Hides(weekBack, weekScreen);
    weekScreen.AddComponent<Utility::CloseOnBack>();
    weekScreen.SetActive(false);

    // The print choices.
    Object& printCard = W::MakePopup(chartCanvas, "PrintPanel", Engine::Tr("Print the chart"), {345, 300});
    Object& printRoot = W::PopupRoot(printCard);
    auto& printer = printRoot.AddComponent<ChartPrintPanel>();
    printer.panel = printRoot;
    printer.chart = chart;
    printer.pastWeeks = list;
    struct Choice {
        const char* name;
        const char* label;
        float y;
    };
    const Choice choices[] = {{"ThisWeekButton", Engine::N_("This week"), -64},
                              {"PastWeekButton", Engine::N_("A past week"), -120},
                              {"BlankButton", Engine::N_("Blank for next week"), -176}};
    for (const Choice& c : choices) {
        // Gold, as the stars: the dark label reads on it.
        auto& b = UiKit::MakeButton(printCard, c.name, Engine::Tr(c.label), Theme::star, Theme::ink);
        UiKit::PlaceAt(b.object(), {0.5f, 1}, {0, c.y}, {285, 48});
        const std::string name = c.name;
        W::OnClick(b, [p = Engine::Ref<ChartPrintPanel>(printer), name] {
            if (!p) return;
            if (name == "ThisWeekButton") p->PrintThisWeek();
            else if (name == "BlankButton") p->PrintBlank();
            else p->ChoosePastWeek();
        });
    }
    auto& close = UiKit::MakeButton(printCard, "CloseButton", Engine::Tr("Close"), Theme::surfaceAlt, Theme::ink);
    UiKit::PlaceAt(close.object(), {0.5f, 0}, {0, 16}, {135, 48});
    Hides(close, printRoot);
    W::SetPopupKeys(printCard, nullptr, &close);
    printRoot.AddComponent<Utility::CloseOnBack>();

    W::OnClick(pastButton, [l = Engine::Ref<PastWeeksList>(list), c = Engine::Ref<ChartSceneManager>(chart)] {
        if (l && c) l->Open(c->GetProfileId());
    });
    W::OnClick(printButton, [p = Engine::Ref<Object>(printRoot)] {
        if (p) p->SetActive(true);
    });
    W::OnClick(weekPrint, [p = Engine::Ref<ChartPrintPanel>(printer), w = Engine::Ref<PastWeekView>(week)] {
        if (p && w) p->PrintWeek(w->week);
    });

    parts.list = &list;
    parts.week = &week;
    parts.print = &printer;
    parts.listPanel = &listScreen;
    parts.weekPanel = &weekScreen;
    parts.printPanel = &printRoot;
    return parts;
}

}  // namespace Larkspur::Scenes
