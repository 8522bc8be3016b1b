/*
 * Builds the parts that scenes have in common: the managers, the information panel, the undo bar
 * and the info button. BuildManagers comes first, because BuildInfoPanel puts more components on
 * the object it returns, among them the back key's handler. Each builder makes its objects, gives
 * the components references to one another, and connects the button clicks to them. The
 * information panel and the undo bar end up hidden, waiting for their components to show them.
 */
#include "app/scenes/CommonSections.h"

#include <algorithm>

#include "app/widgets/CardFitsText.h"

#include "app/audio/AppClips.h"
#include "app/audio/SoundManager.h"
#include "app/fb/FBMessaging.h"
#include "app/fb/FirebaseSetup.h"
#include "app/feedback/AudioSourceHandler.h"
#include "app/info/InfoManager.h"
#include "app/info/ToolTipHandler.h"
#include "app/info/ToolTipManager.h"
#include "app/info/UndoBar.h"
#include "app/info/WarningManager.h"
#include "app/logging/LoggingManager.h"
#include "app/manage/GameManager.h"
#include "app/notifications/AndroidNotificationsController.h"
#include "app/notifications/IOSNotificationsController.h"
#include "app/notifications/NotificationsManager.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/DataManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/GenerateManageProfile.h"
#include "app/scenes/AppAssets.h"
#include "app/scenes/CloseAppHandler.h"
#include "app/scenes/SceneHandler.h"
#include "app/scenes/UiKit.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "app/tasks/TaskList.h"
#include "app/vibration/VibrationHandler.h"
#include "app/widgets/CardFitsText.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "app/widgets/ScrollbarAutoHide.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;

Object& BuildManagers(Engine::Scene& scene) {
    auto& assets = AppAssets::Get();

    // The one audio source of the app, kept across scene loads by its handler.
    Object& audio = scene.CreateObject("AudioSource");
    auto& source = audio.AddComponent<Engine::AudioSource>();
    source.outputAudioMixerGroup = assets.effectsGroup;
    audio.AddComponent<AudioSourceHandler>();

    Object& logging = scene.CreateObject("Logging");
    logging.AddComponent<Logging::LoggingManager>();

    // The reminders and the push-messaging connection, each once per run.
    Object& notifications = scene.CreateObject("Notifications");
    auto& reminders = notifications.AddComponent<Notifications::NotificationsManager>();
    // Both platform controllers are made whatever the platform, and the manager gets a reference
    // to each. The three share one object.
    reminders.androidNotificationsController =
        notifications.AddComponent<Notifications::AndroidNotificationsController>();
    reminders.iosNotificationsController = notifications.AddComponent<Notifications::IOSNotificationsController>();
    reminders.canSendDefaultNotif = true;
    Object& firebase = scene.CreateObject("Firebase");
    firebase.AddComponent<FB::FirebaseSetup>();
    firebase.AddComponent<FB::FBMessaging>();

    Object& managers = scene.CreateObject("Managers");
    managers.tag = "Managers";
    managers.AddComponent<DataPersistence::DataPersistenceManager>();
    managers.AddComponent<DataPersistence::AppDataDictionaryHandler>();
    managers.AddComponent<DataPersistence::GenerateManageProfile>();
    managers.AddComponent<Tasks::TaskList>();
    managers.AddComponent<Tasks::GenerateDefaultTasks>();
    managers.AddComponent<DataPersistence::DataManager>();
    // GameManager and, below, SoundManager hold the same mixer, so a change either makes to it is
    // heard by the other's sounds too.
    managers.AddComponent<Manage::GameManager>().mixer = assets.mixer;
    managers.AddComponent<SceneHandler>();
    auto& sound = managers.AddComponent<Audio::SoundManager>();
    sound.mixer = assets.mixer;
    sound.normalClickClip = Audio::AppClips::Get(Audio::AppClips::NormalClick);
    sound.backClickClip = Audio::AppClips::Get(Audio::AppClips::BackClick);
    sound.confirmClickClip = Audio::AppClips::Get(Audio::AppClips::ConfirmClick);
    sound.warningClickClip = Audio::AppClips::Get(Audio::AppClips::WarningClick);
    managers.AddComponent<Vibration::VibrationHandler>();
    return managers;
}

InfoPanelParts BuildInfoPanel(Engine::Scene& scene, Object& managers) {
    InfoPanelParts parts;
    Object& canvas = MakeCanvas(scene, "InfoCanvas", 100);
    parts.canvas = &canvas;

    // A scrim over the screen with a card in the middle.
    Object& panel = MakePanel(canvas, "InfoPanel", Theme::scrim);
    panel.tag = "InfoPanel";
    auto& overlay = panel.AddComponent<Engine::Overlay>();
    panel.AddComponent<Engine::CanvasGroup>();
    auto& anim = panel.AddComponent<PanelOpenCloseAnim>();
    anim.fadeTime = 0.3f;
    parts.panel = &panel;

    auto& card = MakeTile(panel, "Card", Theme::surface);
    // The anchors give the starting size, 88% of the panel's width and 44% of its height: on a
    // panel of 400 by 800 that is 352 by 352. CardFitsText, added below, fits the card to its
    // text.
    Place(card.object(), {0.06f, 0.28f}, {0.94f, 0.72f});

    auto& header = MakeHeading(card.object(), "Header", Tr("Information!"));
    TopStrip(header.object(), 52, 8);

    // The scrolling content between the header and the buttons.
    Object& view = card.object().AddChild("Scroll");
    // The insets keep the text clear of its neighbours: 82 at the bottom, as the buttons reach up
    // to 70, and 30 on the right, as the scrollbar starts 22 in from the edge. The same numbers
    // return in the scrollbar's placing and in CardFitsText, so change them together.
    Stretch(view, 18, 82, 30, 68);
    view.AddComponent<Engine::Image>().color = Theme::surface;
    // A long text scrolls inside the card, never over its buttons.
    view.AddComponent<Engine::RectMask>();
    auto& scroll = view.AddComponent<Engine::ScrollRect>();
    Object& content = view.AddChild("Content");
    TopStrip(content, 0);
    auto& column = content.AddComponent<Engine::VerticalLayoutGroup>();
    // The column takes its height from the text, and the fitter below gives the content that
    // preferred height. The content can thus grow taller than the view, which is what leaves
    // something to scroll.
    column.childControlHeight = true;
    column.childControlWidth = true;
    auto& fitter = content.AddComponent<Engine::ContentSizeFitter>();
    fitter.verticalFit = Engine::ContentSizeFitter::FitMode::PreferredSize;
    auto& text = MakeText(content, "Text", "", Theme::bodySize, Engine::TextAnchor::UpperLeft);
    scroll.content = content;
    // A short message gets a small card; a long one the tallest card the screen allows, in
    // which it scrolls.
    auto& fit = card.object().AddComponent<Utility::CardFitsText>();
    fit.card = card.object();
    fit.text = text;
    // These two sums repeat the scroll view's insets, 150 in height and 48 in width. With 150
    // taken off, the smallest card of 225 leaves 75 for the text and the tallest of 570 leaves
    // 420.
    fit.around = 82 + 68;
    fit.sideMargins = 18 + 30;
    fit.minHeight = 225;
    fit.maxHeight = 570;

    auto& bar = MakeImage(card.object(), "Scrollbar", Theme::surfaceAlt);
    Place(bar.object(), {1, 0}, {1, 1}, {-22, 82}, {-10, -68});
    auto& scrollbar = bar.object().AddComponent<Engine::Scrollbar>();
    scrollbar.direction = Engine::Scrollbar::Direction::BottomToTop;
    // A long warning is read by moving its bar with the arrow keys; a short one has no stop here.
    scrollbar.keyboardScrolls = true;
    auto& handle = MakeTile(bar.object(), "Handle", Theme::inkSoft, 0.5f);
    handle.object().rect.Fill();
    scrollbar.handleRect = handle.object();
    scroll.verticalScrollbar = scrollbar;
    // Shown only for a message longer than its card.
    view.AddComponent<Utility::ScrollbarAutoHide>().scrollbar = scrollbar;

    // The information manager sits on the managers' object and not on the panel, so hiding the
    // panel doesn't deactivate it.
    auto& info = managers.AddComponent<Info::InfoManager>();
    info.infoPanel = panel;
    info.infoHeader = header;
    info.infoContent = text;
    info.infoVerticalScrollbar = scrollbar;
    managers.AddComponent<Info::WarningManager>();
    auto& tooltips = managers.AddComponent<Info::ToolTipManager>();

    // The close control of the back key's question, and the control that dismisses the panel.
    auto& close = MakeButton(card.object(), "CloseAppButton", Tr("Close app"), Theme::danger);
    // The two buttons share the card's bottom line, one on each side of the middle with a gap on
    // either side of it, both from 18 to 70 above the edge. OK keeps its half when this one is
    // hidden.
    Place(close.object(), {0, 0}, {0.5f, 0}, {16, 18}, {-Theme::gap, 70});
    close.object().SetActive(false);
    parts.closeAppButton = &close.object();

    auto& ok = MakeButton(card.object(), "OkButton", Tr("OK"), Theme::secondary);
    Place(ok.object(), {0.5f, 0}, {1, 0}, {Theme::gap, 18}, {-16, 70});
    // Enter and the back key answer OK: a warning is acknowledged, the close question answered
    // "no" (closing takes its own button).
    overlay.defaultButton = ok;
    overlay.cancelButton = ok;
    overlay.initialFocus = ok;

    auto& back = managers.AddComponent<CloseAppHandler>();
    back.closeButton = close.object();
    // The click handlers capture these Refs and test each before use, so a missing component skips
    // its own step and the others still run.
    Engine::Ref<Info::InfoManager> infoRef(info);
    Engine::Ref<CloseAppHandler> backRef(back);
    Engine::Ref<Object> closeRef(close.object());
    close.onClick.Subscribe([backRef] {
        if (backRef) backRef->QuitApplication();
    });
    // Closing the panel also brings back the info buttons that a tooltip hid.
    Engine::Ref<Info::ToolTipManager> tooltipsRef(tooltips);
    // OK must undo all that the back key's question set up. Without ResetPressedState the back
    // key's handler would go on returning at its first line, and without hiding the close button
    // the next ordinary warning would offer to close the app.
    ok.onClick.Subscribe([infoRef, backRef, closeRef, tooltipsRef] {
        if (infoRef) infoRef->HideInfoPanel();
        if (tooltipsRef) tooltipsRef->EnableAllButtons();
        if (backRef) backRef->ResetPressedState();
        if (closeRef) closeRef->SetActive(false);
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayBackClip();
    });

    // Only the panel is hidden; its canvas stays active.
    panel.SetActive(false);
    return parts;
}

Object& BuildUndoBar(Engine::Scene& scene) {
    // Lower than the information canvas's 100, so a warning covers the bar.
    constexpr int kUndoSortingOrder = 30;
    // The lambda below captures nothing, and std::min takes its arguments by reference, so the
    // widest width needs static storage to be used there.
    static constexpr float kBarHeight = 52;
    static constexpr float kBarWidest = 520;
    constexpr float kUndoWidth = 104;
    Object& canvas = MakeCanvas(scene, "UndoCanvas", kUndoSortingOrder);
    auto& bar = MakeTile(canvas, "UndoBar", Theme::ink, 0.25f);
    Arrange(bar.object(), [](Object& o, const Engine::LayoutRoom& room) {
        // The bar keeps a margin on both sides until it reaches its widest: a screen 400 wide
        // gives 400 less two margins, while one wider than 520 plus two margins gives 520.
        const float width = std::min(kBarWidest, room.screen.x - 2 * Theme::margin);
        PlaceAt(o, {0.5f, 0}, {0, Theme::gap}, {width, kBarHeight});
    });
    auto& text = MakeText(bar.object(), "Text", "", Theme::bodySize, Engine::TextAnchor::MiddleLeft, Theme::onPrimary);
    // The right inset is 104 + 12 = 116. The button takes 104 and stands 6 from the edge, so 6
    // units stay free between it and the message.
    Stretch(text.object(), 16, 4, kUndoWidth + 12, 4);
    // The bar's height is fixed, so a long message gets smaller letters, down to the smallest text
    // size, and not more room.
    ShrinkToFit(text, Theme::minTextSize);
    text.raycastTarget = false;
    auto& undo = MakeButton(bar.object(), "UndoButton", Tr("Undo"), Theme::star, Theme::ink);
    PlaceAt(undo.object(), {1, 0.5f}, {-6, 0}, {kUndoWidth, Theme::minTarget});
    // With the pivot at the middle of the right side, the -6 above is the distance from the
    // button's own right edge to the bar's.
    undo.object().rect.pivot = {1, 0.5f};
    if (Engine::Text* label = LabelOf(undo)) label->bold = true;
    // The component sits on the canvas and not on the bar, since the bar is deactivated below and
    // the component has to stay active to show it again.
    auto& undoBar = canvas.AddComponent<Info::UndoBar>();
    undoBar.bar = bar.object();
    undoBar.message = text;
    undo.onClick.Subscribe(
        [b = Engine::Ref<Info::UndoBar>(undoBar)] {
            if (b) b->Pressed();
        },
        &undoBar);
    bar.object().SetActive(false);
    return canvas;
}

Object& BuildInfoButton(Object& parent, const std::string& tooltipText) {
    auto& button = MakeButton(parent, "InfoButton", "i", Theme::secondary, Theme::onPrimary, Theme::headingSize);
    // The button's face is a bare "i", so it gets a translated word as its name.
    Name(button.object(), Tr("Information"));
    PlaceAt(button.object(), {1, 1}, {-Theme::margin, -Theme::navTabTop - 4},
            {Theme::buttonHeight, Theme::buttonHeight});
    // The handler keeps this button's own text, so each info button can explain something
    // different while sharing the one information panel.
    button.object().AddComponent<Info::ToolTipHandler>().tooltipText = tooltipText;
    return button.object();
}

}  // namespace Larkspur::Scenes
