/*
 * Builds the chart list on a canvas: the scrolling grid, the button for a new chart, the notice
 * for an empty home, and the two pop-ups that name a chart and pick its icon. ChartButtonTemplate
 * draws one button and serves both the populator and the creator, so listed and new charts look
 * alike. The widgets are made first and then wired: creator, populator and preview share one
 * IconManager, and OnProfileCreated drives the empty notice and the scroll. The returned
 * ChartListParts points at what was built.
 */
#include "app/scenes/ChartListSection.h"

#include "app/chart/ChartSceneManager.h"
#include "app/feedback/AppClips.h"
#include "app/presentation/ChartTileColour.h"
#include "app/presentation/IconCatalogue.h"
#include "app/presentation/IconListBuilder.h"
#include "app/profiles/ChartListEmptyState.h"
#include "app/profiles/PopulateChildProfiles.h"
#include "app/profiles/Profile.h"
#include "app/profiles/ProfileCreator.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/Theme.h"
#include "app/scenes/UiKit.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace Larkspur::Scenes {

using Engine::Object;
namespace W = SectionWidgets;

namespace {
constexpr double kShowNewChartDelay = 0.05;  // a few frames: the layout places the new button first
}  // namespace

void ChartButtonTemplate(Object& root) {
    // The same size as the grid's cellSize in BuildChartList; change the two together, since the
    // insets below are measured against it.
    root.rect.sizeDelta = {150, 170};
    auto& background = root.AddComponent<Engine::Image>();
    UiKit::Round(background);
    root.AddComponent<Engine::Button>();
    auto& profile = root.AddComponent<Profiles::Profile>();
    // A new chart starts with a bright colour of its own rather than white, so that charts
    // shown by their letter can be told apart at a glance.
    profile.profileColourId = profile.colourConverter.GenerateRandomColour();
    profile.profileButton = root.GetComponent<Engine::Button>();
    profile.loadProfileAudioClip = Audio::AppClips::Get(Audio::AppClips::ChartOpened);

    // The face shows the chart's colour at full strength over the button's own background.
    auto& face = UiKit::MakeTile(root, "Face", Theme::surfaceAlt);
    face.object().rect.Fill();
    // The face covers the whole button, so it must let taps through to the Button on the root.
    face.raycastTarget = false;
    auto& tint = root.AddComponent<ChartTileColour>();
    tint.profile = profile;
    tint.face = face;

    auto& letter = UiKit::MakeHeading(root, "Letter", "", 72);
    UiKit::Stretch(letter.object(), 0, 40, 0, 0);
    letter.color = Theme::ink;
    auto& icon = UiKit::MakeImage(root, "Icon", Engine::Color::White());
    // The insets leave 90 by 100 of the 150 by 170 button, so with the aspect kept a square icon
    // comes out 90 by 90.
    UiKit::Stretch(icon.object(), 30, 55, 30, 15);
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    // Hidden until AssignVariables finds an iconSprite; until then the letter is what shows.
    icon.object().SetActive(false);
    auto& name = UiKit::MakeText(root, "Name", "", Theme::bodySize);
    UiKit::BottomStrip(name.object(), 40, 6);
    name.bold = true;
    UiKit::ShrinkToFit(name, 14);

    // AssignVariables draws through these three references and skips any that is unset, so a part
    // left out here would not be updated.
    profile.nameText = name;
    profile.letterText = letter;
    profile.profileIconImageGO = icon.object();
}

ChartListParts BuildChartList(Object& canvasRoot, ChartSceneManager* chartSceneManager, Object* newWeekButton) {
    ChartListParts parts;
    parts.canvas = &canvasRoot;

    // The buttons scroll: a home may hold many charts, a screen shows four rows of them.
    W::ScrollView scroll = W::MakeVerticalScrollView(canvasRoot, "ChartListView", "ChartList", canvasRoot,
                                                     "ChartListScrollbar");
    UiKit::Stretch(*scroll.viewport, 30, 140, 30, 190);
    // The bar runs from 22 to 12 units inside the right edge, 10 wide, within the 30 the list
    // leaves free; 140 and 190 repeat the list's bottom and top insets so both have the same
    // height.
    UiKit::Place(scroll.scrollbar->object(), {1, 0}, {1, 1}, {-22, 140}, {-12, -190});
    Object& list = *scroll.content;
    auto& grid = list.AddComponent<Engine::GridLayoutGroup>();
    grid.cellSize = {150, 170};
    grid.spacing = {15, 20};
    grid.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Three columns take 3 * 150 + 2 * 15 = 480 units, and each further row adds 170 + 20 = 190.
    grid.constraintCount = 3;
    auto& populator = list.AddComponent<Profiles::PopulateChildProfiles>();
    populator.profileButtonTemplate = ChartButtonTemplate;
    populator.newWeekButtonGO = newWeekButton;
    parts.list = &list;
    parts.scroll = scroll.scroll;
    parts.populator = &populator;

    auto& newChart = UiKit::MakeButton(canvasRoot, "NewChartButton", Engine::Tr("+ New Chart"));
    UiKit::BottomStrip(newChart.object(), 80, 40);
    newChart.object().rect.sizeDelta.x = -120;

    // A home with no chart yet says how to make the first one, and points at the button.
    Object& empty = canvasRoot.AddChild("EmptyState");
    UiKit::Stretch(empty, 30, 130, 30, 190);
    auto& emptyStar = UiKit::MakeText(empty, "Icon", "\xE2\xAD\x90", 88);  // a star
    emptyStar.font = Theme::emojiFont;
    UiKit::PlaceAt(emptyStar.object(), {0.5f, 1}, {0, -150}, {120, 120});
    auto& emptyTitle = UiKit::MakeHeading(empty, "Title", Engine::Tr("No charts yet"), Theme::headingSize);
    UiKit::PlaceAt(emptyTitle.object(), {0.5f, 1}, {0, -260}, {460, 50});
    auto& emptyText = UiKit::MakeText(empty, "Text",
                                      Engine::Tr("Tap + New Chart below to make a star chart for each child."),
                                      Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::PlaceAt(emptyText.object(), {0.5f, 1}, {0, -300}, {420, 100});
    auto& emptyArrow = UiKit::MakeText(empty, "Arrow", "\xF0\x9F\x91\x87", 48);  // a hand pointing down
    emptyArrow.font = Theme::emojiFont;
    UiKit::PlaceAt(emptyArrow.object(), {0.5f, 0}, {0, 0}, {64, 64});
    // These are for show and must not catch taps.
    for (Engine::Text* t : {&emptyStar, &emptyTitle, &emptyText, &emptyArrow}) t->raycastTarget = false;
    empty.SetActive(false);
    // Placed on the canvas root rather than on the notice, so hiding the notice does not switch
    // this component off with it.
    auto& emptyState = canvasRoot.AddComponent<Profiles::ChartListEmptyState>();
    emptyState.emptyStateGO = empty;

    // The creation pop-up: the name, the chosen icon, and confirm.
    Object& card = W::MakePopup(canvasRoot, "CreateChartPanel", Engine::Tr("New Chart"), {460, 420});
    // Opening and closing act on the pop-up's root, while the widgets go on its card.
    Object& panel = W::PopupRoot(card);
    auto& nameInput = W::MakeInputField(card, "NameInput", Engine::Tr("Child's name"), kChartNameLimit);
    UiKit::PlaceAt(nameInput.object(), {0.5f, 1}, {0, -100}, {400, 64});
    auto& chooseIcon = UiKit::MakeButton(card, "ChooseIconButton", Engine::Tr("Choose Icon"), Theme::secondary);
    UiKit::PlaceAt(chooseIcon.object(), {0.5f, 1}, {-60, -190}, {260, 64});
    auto& preview = UiKit::MakeTile(card, "IconPreview", Theme::surfaceAlt);
    UiKit::PlaceAt(preview.object(), {0.5f, 1}, {140, -190}, {72, 72});
    auto& confirm = UiKit::MakeButton(card, "ConfirmButton", Engine::Tr("Create"));
    UiKit::PlaceAt(confirm.object(), {0.5f, 0}, {100, 30}, {180, 64});
    auto& cancel = UiKit::MakeButton(card, "CancelButton", Engine::Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    // With centres at -100 and 100 and a width of 180, Cancel and Create leave a gap of 20 between
    // them.
    UiKit::PlaceAt(cancel.object(), {0.5f, 0}, {-100, 30}, {180, 64});

    // The icon pop-up, above the creation pop-up.
    const auto choices = Icons::IconListBuilder::From(Icons::IconCatalogue::firstChoiceId);
    Icons::IconManager& icons = W::MakeIconPanel(canvasRoot, "ChartIconPanel", Engine::Tr("Choose an Icon"), choices);
    Object& iconPanel = icons.object();

    populator.iconManager = icons;

    auto& creator = canvasRoot.AddComponent<Profiles::ProfileCreator>();
    creator.newProfileButton = newChart;
    creator.profileCreatePanelGO = panel;
    creator.profileSelectPanelGO = list;
    creator.chartIconSelectPanelGO = iconPanel;
    creator.profileNameInput = nameInput;
    creator.newWeekButtonGO = newWeekButton;
    creator.iconManager = icons;
    creator.chartSceneManager = chartSceneManager;
    creator.profileButtonTemplate = ChartButtonTemplate;

    // The click handlers hold Refs and test them at the click, so an empty one is skipped.
    W::OnClick(confirm, [c = Engine::Ref<Profiles::ProfileCreator>(creator)] {
        if (c) c->CreateProfile();
    });
    // Reverses the two switches of NewProfileButtonClick; the typed name and the picked icon are
    // not cleared here.
    W::OnClick(cancel, [p = Engine::Ref<Object>(panel), w = Engine::Ref<Object>(newWeekButton)] {
        if (p) p->SetActive(false);
        if (w) w->SetActive(true);
    });
    // The panel is closed again by GetIconId once an icon is picked.
    W::OnClick(chooseIcon, [p = Engine::Ref<Object>(iconPanel)] {
        if (p) p->SetActive(true);
    });
    // The preview shows the icon picked last.
    icons.SelectedIconIdEvent.Subscribe(
        [m = Engine::Ref<Icons::IconManager>(icons), img = Engine::Ref<Engine::Image>(preview)](int id) {
            if (m && img) m->AssignIconSprite(id, *img);
        },
        &preview);

    // By the time this runs CreateProfile has handed the button to the list, so the refresh comes
    // after the new chart has joined it.
    creator.OnProfileCreated.Subscribe(
        [e = Engine::Ref<Profiles::ChartListEmptyState>(emptyState)] {
            if (e) e->Refresh();
        },
        &creator);
    // A new chart's button goes at the end of the list: once the layout has placed it, the list
    // scrolls down to show it.
    creator.OnProfileCreated.Subscribe(
        [s = Engine::Ref<Engine::ScrollRect>(*scroll.scroll)] {
            if (s)
                s->Invoke(kShowNewChartDelay, [s] {
                    // Checked again because the scroll view may be gone when the delay has passed;
                    // 0 is the bottom end.
                    if (s) s->SetVerticalNormalizedPosition(0);
                });
        },
        &creator);

    parts.creator = &creator;
    parts.createPanel = &panel;
    parts.iconPanel = &iconPanel;
    return parts;
}

}  // namespace Larkspur::Scenes
