/*
 * Builds the new-week button and the two-page pop-up it opens, and ties their controls to the
 * chart components. The button clears the selection, refills the list and shows the first page;
 * Next asks EditCharts to start and turns to the second page only if it reports itself open; the
 * action buttons there hand over to EditCharts. Ticks travel the other way, from an item's toggle
 * through its SelectProfileInvoker. The button has to exist before the panel, because
 * BuildEditCharts puts the list's populator on it.
 */
#include "app/scenes/EditChartsSection.h"

#include <string>

#include "app/audio/SoundManager.h"
#include "app/chart/EditCharts.h"
#include "app/feedback/HoldButton.h"
#include "app/icons/IconManager.h"
#include "app/profiles/EditProfilePopulator.h"
#include "app/profiles/ProfileId.h"
#include "app/profiles/ProfileMultiSelector.h"
#include "app/profiles/SelectProfileInvoker.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;
namespace W = SectionWidgets;

// Furnishes an empty root as one row of the list. The populator receives this function as its item
// template, so nothing here belongs to a particular chart: the letter and name start empty and are
// handed to ProfileId by reference.
void EditChartItemTemplate(Object& root) {
    auto& bg = root.AddComponent<Engine::Image>();
    bg.color = Theme::surfaceAlt;
    Round(bg, 0.3f);
    auto& element = root.AddComponent<Engine::LayoutElement>();
    element.preferredHeight = 56;
    // The list's column controls its children's heights, so the row states its own. A minimum
    // equal to the preferred height leaves it no room to be squeezed in a long list.
    element.minHeight = 56;
    auto& toggle = root.AddComponent<Engine::Toggle>();

    auto& box = MakeTile(root, "Box", Theme::surface, 0.25f);
    // With the pivot on the left edge, x is where a part begins: the box covers 9 to 49, the badge
    // 56 to 96, and the name starts at 105. Widening one means moving those after it.
    PlaceAt(box.object(), {0, 0.5f}, {9, 0}, {40, 40});
    box.object().rect.pivot = {0, 0.5f};
    // The parts of the row take no taps themselves, so that a tap anywhere on it lands on the
    // root, which carries the toggle.
    box.raycastTarget = false;
    auto& tick = MakeText(box.object(), "Tick", "\xE2\x9C\x94", Theme::headingSize, Engine::TextAnchor::MiddleCenter,
                          Theme::primaryDark);  // check mark
    tick.object().rect.Fill();
    tick.raycastTarget = false;
    toggle.graphic = tick;

    auto& badge = MakeTile(root, "Badge", Theme::surface, 0.5f);
    PlaceAt(badge.object(), {0, 0.5f}, {56, 0}, {40, 40});
    badge.object().rect.pivot = {0, 0.5f};
    badge.raycastTarget = false;
    auto& letter = MakeText(badge.object(), "Letter", "", Theme::headingSize);
    letter.object().rect.Fill();
    letter.raycastTarget = false;
    auto& icon = MakeImage(badge.object(), "Icon", Engine::Color::White());
    icon.object().rect.Fill();
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    // The icon and the letter fill the same badge, so the icon starts hidden to leave the letter's
    // place clear.
    icon.object().SetActive(false);

    auto& name = MakeText(root, "Name", "", Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    Stretch(name.object(), 105, 0, 9, 0);
    name.raycastTarget = false;
    name.breakWords = false;
    ShrinkToFit(name, Theme::minTextSize);

    auto& profile = root.AddComponent<Profiles::ProfileId>();
    profile.nameText = name;
    profile.letterText = letter;
    profile.profileIconImageGO = icon.object();
    profile.buttonAlpha = 0.35f;

    auto& invoker = root.AddComponent<Profiles::SelectProfileInvoker>();
    Engine::Ref<Profiles::SelectProfileInvoker> invokerRef(invoker);
    // The toggle's new value is not passed on: SelectStateChange is called alike for a tick and an
    // untick.
    toggle.onValueChanged.Subscribe(
        [invokerRef](bool) {
            if (auto* i = invokerRef.get()) i->SelectStateChange();
        },
        &toggle);
}

namespace {

// Places a button by its top edge, y being measured from the top of the page and so negative. The
// callers step by 80, which leaves 32 between buttons 48 high: the first covers -100 to -148 and
// the next starts at -180.
Engine::Button& ActionButton(Object& parent, const std::string& name, const std::string& label, float y,
                             Engine::Color colour = Theme::secondary) {
    auto& button = MakeButton(parent, name, label, colour);
    PlaceAt(button.object(), {0.5f, 1}, {0, y}, {270, 48});
    button.object().rect.pivot = {0.5f, 1};
    return button;
}

}  // namespace

Object& BuildNewWeekButton(Object& page) {
    // Left of the row under the title; the task catalogue's button is on its right.
    auto& newWeek = MakeButton(page, "NewWeekButton", Tr("\xF0\x9F\x93\x85 New week"), Theme::secondary,
                               Theme::onPrimary,
                               Theme::bodySize);  // calendar
    // The pivot is the top right corner, so the button ends 6 left of the page's centre line and,
    // being 142 wide, begins at -148.
    PlaceAt(newWeek.object(), {0.5f, 1}, {-6, -92}, {142, 38});
    newWeek.object().rect.pivot = {1, 1};
    return newWeek.object();
}

// The new-week button must carry a Button, as the one from BuildNewWeekButton does, since it is
// dereferenced unchecked. The icon manager may be null; the populator's is then left unset. The
// returned pointers refer to objects and components that live in the scene, not to anything the
// caller has to free.
EditChartsParts BuildEditCharts(Object& page, Object& newWeekButton, Icons::IconManager* icons) {
    EditChartsParts parts;
    auto& newWeek = *newWeekButton.GetComponent<Engine::Button>();
    parts.newWeekButton = &newWeekButton;

    Object& card = W::MakePopup(page, "EditChartsPanel", Tr("New Week"), {360, 570});
    // The pages are children of the card, while the fade and EditCharts sit on the pop-up's root,
    // which is the object the handlers below show and fade out.
    Object& panel = W::PopupRoot(card);
    panel.AddComponent<Engine::CanvasGroup>();
    panel.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.3f;
    parts.panel = &panel;
    auto& edit = panel.AddComponent<EditCharts>();
    parts.editCharts = &edit;

    // Choosing the charts.
    Object& choose = card.AddChild("ChoosePage");
    choose.rect.Fill();
    parts.choosePage = &choose;
    auto& hint = MakeText(choose, "Hint", Tr("Tick the charts for the new week"), Theme::smallSize,
                          Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    TopStrip(hint.object(), 46, 54);

    Object& view = choose.AddChild("ListView");
    // Leaves 15 at the sides, 150 below for the buttons and 104 above for the hint, which ends at
    // 100. On a card 570 high that is 316 for the list, enough for five rows of 56 with gaps of 6
    // (304).
    Stretch(view, 15, 150, 15, 104);
    view.AddComponent<Engine::Image>().color = Theme::surface;
    view.AddComponent<Engine::RectMask>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    Object& list = view.AddChild("List");
    TopStrip(list, 0);
    auto& column = list.AddComponent<Engine::VerticalLayoutGroup>();
    column.childControlHeight = true;
    column.childControlWidth = true;
    column.childForceExpandWidth = true;
    column.spacing = 6;
    // The list starts as a strip of no height and grows with its rows, which gives the scroll view
    // its range: three rows make 3 * 56 + 2 * 6 = 180.
    list.AddComponent<Engine::ContentSizeFitter>().verticalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll.content = list;
    parts.list = &list;
    auto& selector = list.AddComponent<Profiles::ProfileMultiSelector>();
    parts.selector = &selector;
    // EditCharts reaches the ticked charts through the selector, and the selector reaches the rows
    // through the populator linked below. Both links must be in place before the first opening.
    edit.profileMultiSelector = selector;

    // The populator lives on the always-shown button: the list is built at every opening, and
    // follows the list's scrolling while it is shown.
    auto& populator = newWeek.object().AddComponent<Profiles::EditProfilePopulator>();
    populator.profileEditGO = EditChartItemTemplate;
    populator.parentObjectGO = list;
    if (icons) populator.iconManager = *icons;
    parts.populator = &populator;
    selector.populator = populator;

    auto& tickAll = MakeButton(choose, "TickAllButton", Tr("Tick all"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(tickAll.object(), {0.5f, 0}, {0, 87}, {270, 48});
    tickAll.object().rect.pivot = {0.5f, 0};
    auto& next = MakeButton(choose, "NextButton", Tr("Next"));
    // Next covers 7 to 135 from the centre and Close -135 to -7, so the pair lines up with the 270
    // of the button above. Their tops are at 70, clear of its lower edge at 87.
    PlaceAt(next.object(), {0.5f, 0}, {71, 22}, {128, 48});
    next.object().rect.pivot = {0.5f, 0};
    auto& close = MakeButton(choose, "CloseButton", Tr("Close"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(close.object(), {0.5f, 0}, {-71, 22}, {128, 48});
    close.object().rect.pivot = {0.5f, 0};
    W::SetPopupKeys(card, nullptr, &close);

    // The actions, once charts are chosen.
    Object& actions = card.AddChild("ActionsPage");
    actions.rect.Fill();
    parts.actionsPage = &actions;
    auto& stars = ActionButton(actions, "ResetStarsButton", Tr("Reset Stars"), -100);
    auto& goals = ActionButton(actions, "ResetGoalsButton", Tr("Reset Goals"), -180);
    auto& tasks = ActionButton(actions, "ResetTasksButton", Tr("Reset Tasks"), -260);
    auto& all = ActionButton(actions, "ResetAllButton", Tr("Reset All"), -340);
    // Deleting is a long press, with its buzz and wiggle; a tap does nothing.
    auto& del = MakeTile(actions, "DeleteChartsButton", Theme::danger, Theme::buttonRadius);
    PlaceAt(del.object(), {0.5f, 1}, {0, -420}, {270, 48});
    del.object().rect.pivot = {0.5f, 1};
    // Fills from the left while held: the chart goes once the bar is full.
    auto& delFill = MakeTile(del.object(), "HoldFill", Theme::dangerDark, Theme::buttonRadius);
    delFill.object().rect.Fill();
    delFill.raycastTarget = false;
    delFill.object().SetActive(false);
    // Added after the fill, so that the words are drawn over the growing bar.
    auto& delLabel = MakeText(del.object(), "Label", Tr("Hold to Delete Charts"), Theme::bodySize,
                              Engine::TextAnchor::MiddleCenter, Theme::onPrimary);
    delLabel.object().rect.Fill();
    delLabel.raycastTarget = false;
    // The keyboard reaches it too, and holds it with Enter or Space.
    del.object().AddComponent<Engine::Selectable>().colorTint = false;
    auto& hold = del.object().AddComponent<HoldButton>();
    hold.requiredHoldTime = 1.5f;
    hold.holdFill = delFill;
    auto& back = MakeButton(actions, "CancelButton", Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(back.object(), {0.5f, 0}, {0, 22}, {150, 48});
    back.object().rect.pivot = {0.5f, 0};
    actions.SetActive(false);

    // The handlers hold these Refs and test them before use, as the objects may be gone by the
    // time of a click. Capturing the plain references with [=] would copy the components
    // themselves.
    Engine::Ref<EditCharts> e(edit);
    Engine::Ref<Object> choosePage(choose), actionsPage(actions), panelRef(panel);
    Engine::Ref<Profiles::ProfileMultiSelector> sel(selector);
    Engine::Ref<Profiles::EditProfilePopulator> pop(populator);

    W::OnClick(newWeek, [=] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
        // Every opening starts with none ticked: ticks kept from an earlier opening would act
        // on charts whose boxes show empty after the rebuild.
        if (sel) sel->selectedProfileIDs.clear();
        if (pop) pop->ClearThenPopulate();
        // The last visit may have ended on the actions page, so both pages are set back here. The
        // panel is shown last, once its list and page are ready.
        if (choosePage) choosePage->SetActive(true);
        if (actionsPage) actionsPage->SetActive(false);
        if (panelRef) panelRef->SetActive(true);
    });
    W::OnClick(tickAll, [sel] {
        if (sel) sel->SelectAll();
    });
    W::OnClick(next, [=] {
        if (!e) return;
        e->StartNewWeek();
        // Read after StartNewWeek, which returns nothing that is used here: the flag alone tells
        // whether to go on. If it is false the choosing page stays up with its list.
        if (!e->isEditChartsPanelOpen) return;
        if (choosePage) choosePage->SetActive(false);
        if (actionsPage) actionsPage->SetActive(true);
    });
    W::OnClick(close, [panelRef] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
        // Fades the panel instead of hiding it at once. Closing from this page bypasses
        // EditCharts, as StartNewWeek has not taken the visit on to the actions.
        if (auto* p = panelRef.get()) p->GetComponent<PanelOpenCloseAnim>()->PanelFadeOut();
    });
    W::OnClick(back, [e] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
        // The actions page is reached only after StartNewWeek, so leaving it goes through the
        // matching EndNewWeek and not straight to the fade.
        if (e) e->EndNewWeek();
    });
    // The action handlers pass no chart ids: EditCharts has the selector, which holds them.
    W::OnClick(stars, [e] {
        if (e) e->ResetStars();
    });
    W::OnClick(goals, [e] {
        if (e) e->ResetGoals();
    });
    W::OnClick(tasks, [e] {
        if (e) e->ResetTasks();
    });
    W::OnClick(all, [e] {
        if (e) e->ResetAll();
    });
    hold.OnLongPress.Subscribe(
        [e] {
            if (e) e->DeleteCharts();
        },
        &hold);

    return parts;
}

}  // namespace Larkspur::Scenes
