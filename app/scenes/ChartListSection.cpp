#include "app/scenes/ChartListSection.h"

#include <algorithm>

#include "app/audio/AppClips.h"
#include "app/chart/ChartSceneManager.h"
#include "app/icons/IconCatalogue.h"
#include "app/icons/IconListBuilder.h"
#include "app/presentation/ChartTileColour.h"
#include "app/profiles/ChartListEmptyState.h"
#include "app/profiles/ChartTileSize.h"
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
    root.rect.sizeDelta = {112, 128};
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
    face.raycastTarget = false;
    auto& tint = root.AddComponent<ChartTileColour>();
    tint.profile = profile;
    tint.face = face;

    auto& letter = UiKit::MakeHeading(root, "Letter", "", 54);
    UiKit::Stretch(letter.object(), 0, 30, 0, 0);
    letter.color = Theme::ink;
    auto& icon = UiKit::MakeImage(root, "Icon", Engine::Color::White());
    UiKit::Stretch(icon.object(), 22, 41, 22, 11);
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    icon.object().SetActive(false);
    auto& name = UiKit::MakeText(root, "Name", "", Theme::bodySize);
    UiKit::BottomStrip(name.object(), 30, 4);
    name.bold = true;
    // A name is never split between letters: it shrinks, then ends in an ellipsis.
    name.breakWords = false;
    UiKit::ShrinkToFit(name, 10);

    profile.nameText = name;
    profile.letterText = letter;
    profile.profileIconImageGO = icon.object();
}

void ArrangeChartListPage(Object& page, const Engine::LayoutRoom& room) {
    const float w = room.parent.x, h = room.parent.y;
    const float m = w < 360 ? Theme::gap : Theme::margin;
    const float line = Theme::buttonHeight;
    const Engine::Rect all{0, 0, w, h};
    auto place = [&](const char* name, Engine::Rect r) {
        if (Object* o = page.FindChild(name)) UiKit::PlaceRect(*o, r, all);
    };
    // The first line, level with the navigation tab: the title between it and the info button.
    const float firstTop = h - Theme::navTabTop;
    const float side = Theme::navTabWidth + Theme::margin;
    // The parent's lock left of the information button, the title between the tab and them.
    const float lockWidth = 64;
    place("InfoButton", {w - m - line, firstTop - (Theme::firstLineHeight + line) / 2, line, line});
    place("LockButton", {w - m - line - Theme::gap - lockWidth, firstTop - Theme::firstLineHeight, lockWidth,
                         Theme::firstLineHeight});
    const float titleRight = w - m - line - 2 * Theme::gap - lockWidth;
    place("Title",
          {side, firstTop - Theme::firstLineHeight, std::max(0.0f, titleRight - side), Theme::firstLineHeight});
    const float secondTop = firstTop - Theme::firstLineHeight - Theme::gap;
    const float listTop = std::min(secondTop - line, h - Theme::navTabTop - Theme::navTabHeight) - Theme::margin;
    float listBottom = m;
    if (room.landscape()) {
        // The three buttons on one line under the title.
        const float width = std::min(w - Theme::besideNavTab - m, 720.0f), third = (width - 2 * Theme::gap) / 3;
        const float x = std::max(Theme::besideNavTab, (w - width) / 2);
        place("NewWeekButton", {x, secondTop - line, third, line});
        place("TaskSceneButton", {x + third + Theme::gap, secondTop - line, third, line});
        place("NewChartButton", {x + 2 * (third + Theme::gap), secondTop - line, third, line});
    } else {
        const float width = std::min(w - Theme::besideNavTab - m, 440.0f), half = (width - Theme::gap) / 2;
        const float x = std::max(Theme::besideNavTab, (w - width) / 2);
        place("NewWeekButton", {x, secondTop - line, half, line});
        place("TaskSceneButton", {x + half + Theme::gap, secondTop - line, half, line});
        const float newWidth = std::min(w - 2 * m, 360.0f);
        place("NewChartButton", {(w - newWidth) / 2, m, newWidth, 56});
        listBottom = m + 56 + Theme::margin;
    }
    const Engine::Rect list{m, listBottom, w - 2 * m, std::max(0.0f, listTop - listBottom)};
    place("ChartListView", list);
    place("EmptyState", list);
    place("ChartListScrollbar", {w - m - 6, list.y, 6, list.height});
    // As many columns of chart buttons as the width holds, centred, large while locked.
    if (Object* view = page.FindChild("ChartListView"))
        if (Object* content = view->FindChild("ChartList"))
            if (auto* tiles = content->GetComponent<Profiles::ChartTileSize>()) tiles->Fit(list.width);
}

ChartListParts BuildChartList(Object& canvasRoot, ChartSceneManager* chartSceneManager, Object* newWeekButton) {
    ChartListParts parts;
    parts.canvas = &canvasRoot;

    // The buttons scroll: a home may hold many charts, a screen shows four rows of them.
    W::ScrollView scroll = W::MakeVerticalScrollView(canvasRoot, "ChartListView", "ChartList", canvasRoot,
                                                     "ChartListScrollbar");
    UiKit::Stretch(*scroll.viewport, 22, 105, 22, 142);
    UiKit::Place(scroll.scrollbar->object(), {1, 0}, {1, 1}, {-16, 105}, {-9, -142});
    Object& list = *scroll.content;
    auto& grid = list.AddComponent<Engine::GridLayoutGroup>();
    grid.cellSize = {112, 128};
    grid.spacing = {11, 15};
    grid.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 3;  // as the width holds (ArrangeChartListPage)
    grid.childAlignment = Engine::TextAnchor::UpperCenter;
    list.AddComponent<Profiles::ChartTileSize>();
    auto& populator = list.AddComponent<Profiles::PopulateChildProfiles>();
    populator.profileButtonTemplate = ChartButtonTemplate;
    populator.newWeekButtonGO = newWeekButton;
    parts.list = &list;
    parts.scroll = scroll.scroll;
    parts.populator = &populator;

    auto& newChart = UiKit::MakeButton(canvasRoot, "NewChartButton", Engine::Tr("+ New Chart"));
    UiKit::BottomStrip(newChart.object(), 60, 30);
    newChart.object().rect.sizeDelta.x = -90;

    // A home with no chart yet says how to make the first one, and points at the button.
    Object& empty = canvasRoot.AddChild("EmptyState");
    UiKit::Stretch(empty, 22, 98, 22, 142);
    auto& emptyStar = UiKit::MakeText(empty, "Icon", "\xE2\xAD\x90", 66);  // a star
    emptyStar.font = Theme::emojiFont;
    UiKit::PlaceAt(emptyStar.object(), {0.5f, 1}, {0, -8}, {72, 72});
    auto& emptyTitle = UiKit::MakeHeading(empty, "Title", Engine::Tr("No charts yet"), Theme::headingSize);
    UiKit::Place(emptyTitle.object(), {0, 1}, {1, 1}, {8, -118}, {-8, -84});
    auto& emptyText = UiKit::MakeText(empty, "Text",
                                      Engine::Tr("Tap + New Chart below to make a star chart for each child."),
                                      Theme::bodySize, Engine::TextAnchor::UpperCenter);
    UiKit::Place(emptyText.object(), {0, 1}, {1, 1}, {16, -190}, {-16, -122});
    auto& emptyArrow = UiKit::MakeText(empty, "Arrow", "\xF0\x9F\x91\x87", 36);  // a hand pointing down
    emptyArrow.font = Theme::emojiFont;
    UiKit::PlaceAt(emptyArrow.object(), {0.5f, 0}, {0, 0}, {48, 48});
    for (Engine::Text* t : {&emptyStar, &emptyTitle, &emptyText, &emptyArrow}) t->raycastTarget = false;
    empty.SetActive(false);
    auto& emptyState = canvasRoot.AddComponent<Profiles::ChartListEmptyState>();
    emptyState.emptyStateGO = empty;

    // The creation pop-up: the name, the chosen icon, and confirm.
    Object& card = W::MakePopup(canvasRoot, "CreateChartPanel", Engine::Tr("New Chart"), {345, 315});
    Object& panel = W::PopupRoot(card);
    auto& nameInput = W::MakeInputField(card, "NameInput", Engine::Tr("Child's name"), kChartNameLimit);
    W::ShowLength(nameInput);
    UiKit::PlaceAt(nameInput.object(), {0.5f, 1}, {0, -75}, {300, 48});
    auto& chooseIcon = UiKit::MakeButton(card, "ChooseIconButton", Engine::Tr("Choose Icon"), Theme::secondary);
    UiKit::PlaceAt(chooseIcon.object(), {0.5f, 1}, {-45, -142}, {195, 48});
    auto& preview = UiKit::MakeTile(card, "IconPreview", Theme::surfaceAlt);
    UiKit::PlaceAt(preview.object(), {0.5f, 1}, {105, -142}, {54, 54});
    auto& confirm = UiKit::MakeButton(card, "ConfirmButton", Engine::Tr("Create"));
    UiKit::PlaceAt(confirm.object(), {0.5f, 0}, {75, 22}, {135, 48});
    auto& cancel = UiKit::MakeButton(card, "CancelButton", Engine::Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    UiKit::PlaceAt(cancel.object(), {0.5f, 0}, {-75, 22}, {135, 48});
    W::SetPopupKeys(card, &confirm, &cancel);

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

    W::OnClick(confirm, [c = Engine::Ref<Profiles::ProfileCreator>(creator)] {
        if (c) c->CreateProfile();
    });
    W::OnClick(cancel, [p = Engine::Ref<Object>(panel), w = Engine::Ref<Object>(newWeekButton)] {
        if (p) p->SetActive(false);
        if (w) w->SetActive(true);
    });
    W::OnClick(chooseIcon, [p = Engine::Ref<Object>(iconPanel)] {
        if (p) p->SetActive(true);
    });
    // The preview shows the icon picked last.
    icons.SelectedIconIdEvent.Subscribe(
        [m = Engine::Ref<Icons::IconManager>(icons), img = Engine::Ref<Engine::Image>(preview)](int id) {
            if (m && img) m->AssignIconSprite(id, *img);
        },
        &preview);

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
