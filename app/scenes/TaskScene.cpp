/*
 * Builds the parent's task screen, and the button on the chart list that leads to it. The page
 * holds a menu with the task drawer, and above it pop-ups for a new task, the premium tasks and
 * the icons. A TaskCreator ties them together: it is given the menu, the name field, the drawer,
 * the icon manager and the preview, and the handlers pass it the typed name, the picked colour and
 * the confirmation. The widgets have to exist before they are linked, so the creator and most
 * handlers come near the end.
 */
#include "app/scenes/TaskScene.h"

#include <array>
#include <cstdint>
#include <string>

#include "app/audio/SoundManager.h"
#include "app/colour/ColorPickButton.h"
#include "app/icons/IconListBuilder.h"
#include "app/icons/IconManager.h"
#include "app/login/ParentArea.h"
#include "app/scenes/App.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/NavBarSection.h"
#include "app/scenes/SceneHandler.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/TasksPanelSection.h"
#include "app/scenes/UiKit.h"
#include "app/tasks/ShowPremiumTasks.h"
#include "app/tasks/TaskCreator.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskListPopulate.h"
#include "engine/core/Scene.h"
#include "engine/ui/GridLayoutGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;
namespace W = SectionWidgets;

namespace {

// Task colours a parent can pick: bright enough for a child's eye, dark enough for black text.
constexpr std::array<std::uint32_t, 10> kTaskSwatches{0xFF9933, 0x14A3FA, 0x14F3AE, 0xFAA7D9, 0xFF3131,
                                                      0x5156CF, 0xC1FF72, 0x38BC9B, 0xFF22AA, 0xFFC93C};
// What a screen reader calls them.
constexpr std::array<const char*, 10> kTaskSwatchNames{
    N_("Orange"), N_("Sky blue"),    N_("Mint"),      N_("Light pink"), N_("Red"),
    N_("Indigo"), N_("Light green"), N_("Sea green"), N_("Magenta"),    N_("Yellow")};
constexpr int kTaskNameLimit = 28;

// Does nothing while there is no SceneHandler, so callers need no check of their own.
void GoTo(int index) {
    if (auto* scenes = SceneHandler::Instance.get()) scenes->LoadScene(index, 0);
}

}  // namespace

Object& BuildTaskSceneButton(Object& parent) {
    // Right of the row under the chart list's title, beside the new week's button.
    auto& button = MakeButton(parent, "TaskSceneButton", Tr("\xE2\x9C\x8F Tasks"), Theme::secondary, Theme::onPrimary,
                              Theme::bodySize);  // pencil
    // Measured from the middle of the parent's top edge. With the pivot at the top left corner,
    // the button covers 6 to 148 right of the middle and 92 to 130 below the top.
    PlaceAt(button.object(), {0.5f, 1}, {6, -92}, {142, 38});
    button.object().rect.pivot = {0, 1};
    W::OnClick(button, [] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
        GoTo(kTaskScene);
    });
    return button.object();
}

void TaskScene::Build(Engine::Scene& scene) {
    Object& managers = BuildManagers(scene);
    // A parent's screen: locked, the app goes back to the chart list.
    auto& parentArea = managers.AddComponent<Login::ParentArea>();
    parentArea.parentsScene = true;
    parentArea.chartListScene = kMainScene;
    // This may be null. It is passed on as a pointer and tested before it is dereferenced, both in
    // MakeTaskDrawer and for the creator below.
    auto* taskList = managers.GetComponent<Tasks::TaskList>();

    Object& canvas = MakeCanvas(scene, "TaskCanvas");
    Object& page = MakePanel(canvas, "Page", Theme::background);

    auto& bar = MakeImage(page, "TopBar", Theme::surfaceAlt);
    TopStrip(bar.object(), Theme::navTabTop + Theme::firstLineHeight);
    // Beside the navigation tab, level with it.
    auto& back = MakeButton(bar.object(), "BackButton", Tr("< Charts"), Theme::surface, Theme::ink, Theme::bodySize);
    PlaceAt(back.object(), {0, 1}, {Theme::besideNavTab, -Theme::navTabTop - 4}, {104, Theme::buttonHeight});
    W::OnClick(back, [] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
        GoTo(kMainScene);
    });
    auto& title = MakeHeading(bar.object(), "Title", Tr("Tasks"));
    // The left inset clears the back button: 104 for its width and 4 more as a gap.
    Stretch(title.object(), Theme::besideNavTab + 108, 0, 60, 0);
    BuildInfoButton(page, Tr("These are the tasks you can put on a chart. Make your own with New Task; "
                             "tap the bin on one of yours to delete it."));

    // The icons a task can show, in their own pop-up; the drawers look pictures up there too.
    const auto icons = Icons::IconListBuilder::From(1);

    // The task menu: the catalogue, and the ways to a new task and to the premium tasks.
    Object& menu = page.AddChild("TaskMenu");
    menu.rect.Fill();
    auto& newTask = MakeButton(menu, "NewTaskButton", Tr("+ New Task"));
    // The two buttons share the bottom row, 52 high. Each stops half a gap from the middle, so
    // they stay one full gap apart on any width.
    Place(newTask.object(), {0, 0}, {0.5f, 0}, {Theme::margin, Theme::margin}, {-Theme::gap / 2, Theme::margin + 52});
    auto& more = MakeButton(menu, "PremiumTasksButton", Tr("More tasks"), Theme::star, Theme::ink);
    Place(more.object(), {0.5f, 0}, {1, 0}, {Theme::gap / 2, Theme::margin}, {-Theme::margin, Theme::margin + 52});
    more.object().AddComponent<ShowPremiumTasks>();

    // The pop-ups, above the menu: the creator, the premium tasks, then the icons.
    Object& creatorCard = W::MakePopup(page, "TaskCreatorPanel", Tr("New Task"), {360, 570});
    // The card holds the widgets, but its root is the whole pop-up. The handlers below show and
    // hide the root, since switching the card alone would leave the rest of the pop-up in place.
    Object& creatorPanel = W::PopupRoot(creatorCard);
    // Each line across the card, inside its edges on any width: a small phone's card is narrower.
    auto line = [](Object& o, float top, float height) {
        constexpr float inset = 22;
        // Heights count down from the card's top edge as negative offsets: the name field, with
        // top 75 and height 48, runs from -75 to -123. The insets leave 316 of a card 360 wide.
        Place(o, {0, 1}, {1, 1}, {inset, -top - height}, {-inset, -top});
    };
    auto& nameInput = W::MakeInputField(creatorCard, "NameInput", Tr("Task name"), kTaskNameLimit);
    W::ShowLength(nameInput);
    line(nameInput.object(), 75, 48);

    // The preview of the task button: [0] its background, [1] its name, [2] the icon's holder.
    Object& preview = creatorCard.AddChild("TaskPreview");
    line(preview, 142, 63);
    auto& previewBg = MakeTile(preview, "Background", Rgb(0xC0C0C0), 0.3f);
    previewBg.object().rect.Fill();
    auto& previewName = MakeText(preview, "Name", Tr("Task"), Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    // The name starts at 63: the icon begins at 9, is 45 wide, and 9 more follow as a gap.
    // TaskButtonTemplate uses the same numbers, so a change there belongs here too if the preview
    // is to match the real row.
    Stretch(previewName.object(), 63, 0, 9, 0);
    ShrinkToFit(previewName, 12);
    Object& iconHolder = preview.AddChild("IconHolder");
    PlaceAt(iconHolder, {0, 0.5f}, {9, 0}, {45, 45});
    iconHolder.rect.pivot = {0, 0.5f};
    auto& previewIcon = MakeImage(iconHolder, "Icon", Engine::Color::White());
    previewIcon.object().rect.Fill();
    previewIcon.preserveAspect = true;

    auto& chooseIcon = MakeButton(creatorCard, "ChooseIconButton", Tr("Choose Icon"), Theme::secondary);
    PlaceAt(chooseIcon.object(), {0.5f, 1}, {0, -232}, {195, 48});

    Object& swatches = creatorCard.AddChild("Swatches");
    line(swatches, 315, 120);
    auto& swatchGrid = swatches.AddComponent<Engine::GridLayoutGroup>();
    // Five cells of 51 with four gaps of 6 take 279, which fits the 316 inside a full-width card.
    // The ten swatches make two rows, 108 high in the 120 set aside.
    swatchGrid.cellSize = {51, 51};
    swatchGrid.spacing = {6, 6};
    swatchGrid.constraint = Engine::GridLayoutGroup::Constraint::FixedColumnCount;
    swatchGrid.constraintCount = 5;
    swatchGrid.childAlignment = Engine::TextAnchor::UpperCenter;
    UiKit::ColumnsToFit(swatches, 5);

    auto& confirm = MakeButton(creatorCard, "ConfirmButton", Tr("Create"));
    // Confirm and Cancel stand 75 either side of the middle. At 135 wide each, that leaves 15
    // between them.
    PlaceAt(confirm.object(), {0.5f, 0}, {75, 22}, {135, 48});
    auto& cancel = MakeButton(creatorCard, "CancelButton", Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(cancel.object(), {0.5f, 0}, {-75, 22}, {135, 48});
    W::SetPopupKeys(creatorCard, &confirm, &cancel);

    Object& premiumCard = W::MakePopup(page, "PremiumTasksPanel", Tr("More tasks"), {375, 615});
    Object& premiumPanel = W::PopupRoot(premiumCard);
    auto& premiumClose = MakeButton(premiumCard, "CloseButton", Tr("Done"), Theme::secondary);
    PlaceAt(premiumClose.object(), {0.5f, 0}, {0, 15}, {165, 48});
    // There is nothing to confirm or discard here, so the one button serves as both keys.
    W::SetPopupKeys(premiumCard, &premiumClose, &premiumClose);

    Icons::IconManager& iconManager = W::MakeIconPanel(page, "TaskIconPanel", Tr("Task Icon"), icons);

    // The drawer component sits on the scrolled content. Its parent is the clipped view, and that
    // is the object to place; the content's own height follows its rows.
    auto& drawer = MakeTaskDrawer(menu, "TaskDrawer", true, false, taskList, &iconManager);
    // Clear of the navigation tab on the left edge.
    Stretch(*drawer.object().parent(), Theme::besideNavTab, 68, Theme::margin,
            Theme::navTabTop + Theme::firstLineHeight + Theme::gap);
    // Of the two drawers only this one gets the tag, so the tag does not become ambiguous between
    // them.
    drawer.object().tag = "TaskListPopulate";
    drawer.premiumTasksPanelGO = premiumPanel;
    auto& premiumDrawer = MakeTaskDrawer(premiumCard, "PremiumTaskDrawer", true, true, taskList, &iconManager);
    Stretch(*premiumDrawer.object().parent(), 15, 75, 15, 68);

    // The creator lives on the pop-up's root. It and the main drawer refer to each other, so the
    // link back to the creator can be set only after both exist.
    auto& creator = creatorPanel.AddComponent<Tasks::TaskCreator>();
    creator.taskMenuGO = menu;
    creator.taskNameInput = nameInput;
    creator.taskListPopulate = drawer;
    if (taskList) creator.taskList = *taskList;
    creator.confirmTaskBtn = confirm;
    creator.iconManager = iconManager;
    // The same grey as the preview's background tile above. Change both together, or the preview
    // starts in a colour other than the creator's.
    creator.bgColour = Rgb(0xC0C0C0);
    creator.taskPreviewGO = preview;
    drawer.taskCreator = creator;

    Engine::Ref<Tasks::TaskCreator> c(creator);
    // Unlike Cancel, this handler plays no sound and switches no panels itself. Whatever follows a
    // confirmation belongs in ConfirmTask.
    W::OnClick(confirm, [c] {
        if (c) c->ConfirmTask();
    });
    // The preview follows the name as it is typed.
    nameInput.onValueChanged.Subscribe(
        [c](const std::string&) {
            if (c) c->UpdatePreview();
        },
        &nameInput);
    // One index pairs a colour with its name, so both arrays must keep the same order. A swatch
    // has no label, which leaves the name set here as its only wording. A click hands the swatch's
    // own image to its picker, and the creator hears the colour through ColourPickerEvent, so the
    // image's colour is what counts.
    for (std::size_t i = 0; i < kTaskSwatches.size(); ++i) {
        auto& swatch = MakeButton(swatches, "Swatch" + std::to_string(i + 1), "", Rgb(kTaskSwatches[i]));
        Name(swatch.object(), Tr(kTaskSwatchNames[i]));
        auto& picker = swatch.object().AddComponent<Colour::ColorPickButton>();
        picker.button = swatch.object().GetComponent<Engine::Image>();
        W::OnClick(swatch, [p = Engine::Ref<Colour::ColorPickButton>(picker)] {
            if (p && p->button) p->GetSwatchColour(*p->button);
        });
        picker.ColourPickerEvent.Subscribe(
            [c](Engine::Color picked) {
                if (c) c->GetBGColour(picked);
            },
            &creator);
    }
    // The creator pop-up stays active underneath, so choosing an icon does not close the task
    // being made.
    W::OnClick(chooseIcon, [p = Engine::Ref<Object>(iconManager.object())] {
        if (p) p->SetActive(true);
    });
    // The menu, with its drawer and both buttons, is hidden while the creator is open. Cancel
    // undoes exactly these two switches; if it left out the second, the page would stay without
    // its menu.
    W::OnClick(newTask, [m = Engine::Ref<Object>(menu), p = Engine::Ref<Object>(creatorPanel)] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
        if (p) p->SetActive(true);
        if (m) m->SetActive(false);
    });
    W::OnClick(cancel, [m = Engine::Ref<Object>(menu), p = Engine::Ref<Object>(creatorPanel)] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
        if (p) p->SetActive(false);
        if (m) m->SetActive(true);
    });
    // The premium panel opens over the menu without this code hiding it, so closing needs only the
    // one switch.
    W::OnClick(premiumClose, [p = Engine::Ref<Object>(premiumPanel)] {
        if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
        if (p) p->SetActive(false);
    });

    BuildNavBar(scene, true);
    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
