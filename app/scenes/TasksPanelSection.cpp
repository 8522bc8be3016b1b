/*
 * Builds the panel that adds tasks to a profile, and the task row and scrolling drawer it shares
 * with the task screen. BuildTasksPanel first makes a hidden icon store, then a main and a premium
 * sheet with a drawer each, and last links them to a TaskToProfile on the canvas. The drawers are
 * given TaskButtonTemplate as a function and fill no rows here. Both sheets start inactive;
 * BuildTasksButton makes the control that opens the main one, so it needs the parts that
 * BuildTasksPanel returns.
 */
#include "app/scenes/TasksPanelSection.h"

#include "app/audio/SoundManager.h"
#include "app/icons/IconCatalogue.h"
#include "app/icons/IconListBuilder.h"
#include "app/icons/IconManager.h"
#include "app/scenes/UiKit.h"
#include "app/tasks/ShowPremiumTasks.h"
#include "app/tasks/TaskHandler.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskListPopulate.h"
#include "app/tasks/TaskToProfile.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/ModalPanel.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;

namespace {

// The sprite is made on the first call and kept for the rest of the run, so the rows share one
// picture and the returned reference stays valid.
const std::shared_ptr<Engine::Sprite>& NeutralSprite() {
    static const auto sprite = Engine::Sprite::FromEmoji("TaskNeutral", "\xE2\x9E\x95");  // heavy plus
    return sprite;
}
const std::shared_ptr<Engine::Sprite>& AddedSprite() {
    static const auto sprite = Engine::Sprite::FromEmoji("TaskAdded", "\xE2\x9C\x85");  // check mark
    return sprite;
}

// Fades the panel out if it has a PanelOpenCloseAnim, and otherwise switches it off at once. The
// sheets made by MakeSheet have one and so take the first way.
void ClosePanel(Object& panel) {
    if (auto* anim = panel.GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
    else panel.SetActive(false);
}

// A full-screen pop-up behind a scrim that fades in and out; returns the card.
Object& MakeSheet(Object& parent, const std::string& name, const std::string& title, Engine::Text** heading) {
    Object& root = MakePanel(parent, name, Theme::scrim);
    root.AddComponent<Utility::ModalPanel>();
    root.AddComponent<Utility::CloseOnBack>();
    auto& dialog = root.AddComponent<Engine::Accessible>();
    dialog.role = Engine::AccessibleRole::Dialog;
    dialog.modal = true;
    auto& overlay = root.AddComponent<Engine::Overlay>();
    root.AddComponent<Engine::CanvasGroup>();
    root.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.3f;
    auto& card = MakeTile(root, "Card", Theme::surface, 0.06f);
    // The card scales with the screen, at 92% of its width and 84% of its height: 368 by 672 on a
    // canvas of 400 by 800.
    Place(card.object(), {0.04f, 0.08f}, {0.96f, 0.92f});
    auto& head = MakeHeading(card.object(), "Title", title);
    TopStrip(head.object(), 52, 8);
    if (heading) *heading = &head;
    auto& close = MakeButton(card.object(), "CloseButton", Tr("Done"), Theme::secondary);
    PlaceAt(close.object(), {0.5f, 0}, {0, 15}, {165, 52});
    close.object().rect.pivot = {0.5f, 0};
    // Done is both the default and the cancel button, so either way out runs the same handler,
    // with its sound and fade.
    overlay.defaultButton = close;
    overlay.cancelButton = close;
    Engine::Ref<Object> rootRef(root);
    close.onClick.Subscribe(
        [rootRef] {
            if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayBackClip();
            if (auto* r = rootRef.get()) ClosePanel(*r);
        },
        &close);
    // Switched off last, once the parts and handlers are in place. The sheet stays hidden until
    // something activates its root.
    root.SetActive(false);
    return card.object();
}

}  // namespace

// Turns an empty object into one task row and hands each part to the row's TaskHandler. The name
// is left blank and the two delete controls hidden, for the handler to fill in or show. A new part
// that the handler should control has to be assigned to it here as well.
void TaskButtonTemplate(Object& root) {
    auto& bg = root.AddComponent<Engine::Image>();
    Round(bg, 0.3f);
    auto& element = root.AddComponent<Engine::LayoutElement>();
    // The drawer's column controls the heights of its children, so the row has to state its own.
    // An equal minimum keeps it from being squeezed.
    element.preferredHeight = 64;
    element.minHeight = 64;
    auto& handler = root.AddComponent<Tasks::TaskHandler>();
    handler.bgImage = bg;

    auto& icon = MakeImage(root, "Icon", Engine::Color::White());
    PlaceAt(icon.object(), {0, 0.5f}, {9, 0}, {45, 45});
    icon.object().rect.pivot = {0, 0.5f};
    icon.raycastTarget = false;
    handler.icon = icon;

    auto& name = MakeText(root, "Name", "", Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    // The right inset of 75 clears the control at the edge: 9 of margin, 48 of button and 18 to
    // spare.
    Stretch(name.object(), 63, 0, 75, 0);
    name.raycastTarget = false;
    ShrinkToFit(name, 12);
    handler.taskNameText = name;

    auto& add = MakeButton(root, "AddButton", "", Theme::surface);
    PlaceAt(add.object(), {1, 0.5f}, {-9, 0}, {48, 48});
    add.object().rect.pivot = {1, 0.5f};
    add.GetComponent<Engine::Image>()->sprite = NeutralSprite();
    handler.taskToProfileBtn = add;
    // The button shows a sign and no word, so its spoken label is built from the task's name: a
    // task called Read gives "Add Read". The name is still empty here, which is why the text
    // object is passed and not a string.
    LabelledBy(add.object(), name, Tr("Add {0}"));
    handler.taskButtonNeutralSprite = NeutralSprite();
    handler.taskButtonAddedSprite = AddedSprite();

    // The delete control of a custom task: a bin that reveals the delete button, so a single
    // stray tap never deletes a task.
    auto& reveal = MakeButton(root, "DeleteToggle", "\xF0\x9F\x97\x91", Theme::surface);  // waste basket
    // This has the same place and size as the add button, so only one of the two should show at a
    // time.
    PlaceAt(reveal.object(), {1, 0.5f}, {-9, 0}, {48, 48});
    reveal.object().rect.pivot = {1, 0.5f};
    reveal.object().SetActive(false);
    handler.delTaskTogBtn = reveal;
    LabelledBy(reveal.object(), name, Tr("Delete {0}"));

    auto& del = MakeButton(root, "DeleteButton", Tr("Delete"), Theme::danger);
    // The right edge is 63 in: 9 of margin, the bin's 48 and a gap of 6. While shown, the button
    // reaches to 153 and lies over the end of the name.
    PlaceAt(del.object(), {1, 0.5f}, {-63, 0}, {90, 48});
    del.object().rect.pivot = {1, 0.5f};
    del.object().SetActive(false);
    handler.delTaskBtn = del;
    Engine::Ref<Object> delRef(del.object());
    // The bin only shows or hides the delete button, so a second tap on it takes the offer back.
    // Deleting itself is left to the handler, which holds both buttons.
    reveal.onClick.Subscribe(
        [delRef] {
            if (auto* d = delRef.get()) d->SetActive(!d->activeSelf());
        },
        &reveal);
}

// Makes a clipped view with a scrolled column inside and returns the drawer component on the
// column. Callers place the component's parent, which is the view. Either pointer may be null, and
// the matching reference is then left unset.
Tasks::TaskListPopulate& MakeTaskDrawer(Object& parent, const std::string& name, bool createMode, bool premiumOnly,
                                        Tasks::TaskList* taskList, Icons::IconManager* icons) {
    Object& view = parent.AddChild(name + "View");
    view.AddComponent<Engine::Image>().color = Theme::surfaceAlt;
    view.AddComponent<Engine::RectMask>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    Object& content = view.AddChild(name);
    // The strip starts with no height and the fitter below grows it to the column's preferred
    // height. Ten rows of 64 with nine gaps of 6 make 694, and the view scrolls what does not fit.
    TopStrip(content, 0);
    auto& column = content.AddComponent<Engine::VerticalLayoutGroup>();
    column.childControlHeight = true;
    column.childControlWidth = true;
    column.childForceExpandWidth = true;
    column.spacing = 6;
    auto& fitter = content.AddComponent<Engine::ContentSizeFitter>();
    fitter.verticalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    scroll.content = content;

    auto& drawer = content.AddComponent<Tasks::TaskListPopulate>();
    drawer.IsCreateMode = createMode;
    drawer.displayPremiumTasksOnly = premiumOnly;
    drawer.taskGO = TaskButtonTemplate;
    if (taskList) drawer.taskList = *taskList;
    if (icons) drawer.iconManager = *icons;
    return drawer;
}

// Makes an icon manager that serves for looking pictures up and is not shown. The list is built
// before the holder is switched off.
Icons::IconManager& MakeTaskIcons(Object& parent) {
    Object& holder = parent.AddChild("TaskIcons");
    auto& manager = holder.AddComponent<Icons::IconManager>();
    Object& list = holder.AddChild("IconList");
    manager.IconList = Icons::IconListBuilder::Build(list, Icons::IconCatalogue::All());
    holder.SetActive(false);
    return manager;
}

TasksPanelParts BuildTasksPanel(Engine::Scene& scene, Tasks::TaskList* taskList) {
    TasksPanelParts parts;
    Object& canvas = MakeCanvas(scene, "ProfileSettingsCanvas", 5);
    canvas.tag = "ProfileSettingsCanvas";
    parts.canvas = &canvas;
    Icons::IconManager& icons = MakeTaskIcons(canvas);

    Engine::Text* heading = nullptr;
    Object& card = MakeSheet(canvas, "TasksPanel", Tr("Add tasks"), &heading);
    // MakeSheet returns the card, but opening and closing act on the full-screen root, so the
    // parent is what gets stored.
    parts.tasksPanel = card.parent();
    auto& drawer = MakeTaskDrawer(card, "TaskDrawer", false, false, taskList, &icons);
    // The bottom inset of 135 clears two stacked buttons: Done reaches 67, and More tasks runs
    // from 75 to 123. The premium sheet has only Done, so 82 is enough there.
    Stretch(*drawer.object().parent(), 15, 135, 15, 68);
    drawer.object().tag = "TaskListPopulate";
    parts.drawer = &drawer;

    auto& premium = MakeButton(card, "PremiumTasksButton", Tr("More tasks"), Theme::star, Theme::ink);
    PlaceAt(premium.object(), {0.5f, 0}, {0, 75}, {195, 48});
    premium.object().rect.pivot = {0.5f, 0};
    premium.object().AddComponent<ShowPremiumTasks>();

    Object& premiumCard = MakeSheet(canvas, "PremiumTasksPanel", Tr("More tasks"), nullptr);
    parts.premiumPanel = premiumCard.parent();
    auto& premiumDrawer = MakeTaskDrawer(premiumCard, "PremiumTaskDrawer", false, true, taskList, &icons);
    Stretch(*premiumDrawer.object().parent(), 15, 82, 15, 68);
    premiumDrawer.premiumTasksPanelGO = *parts.premiumPanel;
    drawer.premiumTasksPanelGO = *parts.premiumPanel;
    parts.premiumDrawer = &premiumDrawer;

    // Placed on the canvas, which stays active here, and not on a sheet, since both sheets start
    // switched off.
    auto& assign = canvas.AddComponent<Tasks::TaskToProfile>();
    assign.tasksPanelGO = *parts.tasksPanel;
    assign.premiumTasksPanelGO = *parts.premiumPanel;
    assign.taskListPopulate = drawer;
    if (taskList) assign.taskList = *taskList;
    // This is set by now, because MakeSheet was given the pointer's address. The premium sheet
    // passes null and gets no heading back.
    assign.tasksHeadText = *heading;
    parts.taskToProfile = &assign;
    return parts;
}

Object& BuildTasksButton(Object& parent, const TasksPanelParts& parts) {
    auto& button = MakeButton(parent, "TasksButton", Tr("Tasks"), Theme::secondary);
    // The panel is captured now, so the parts must already be filled. If the panel is gone by the
    // time of a tap, the sound still plays and nothing opens.
    Engine::Ref<Object> panel(parts.tasksPanel);
    button.onClick.Subscribe(
        [panel] {
            if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayNormalClip();
            if (auto* p = panel.get()) p->SetActive(true);
        },
        &button);
    return button.object();
}

}  // namespace Larkspur::Scenes
