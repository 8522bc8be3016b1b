#include "app/scenes/SettingsScene.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "app/audio/AppClips.h"
#include "app/audio/AudioToggler.h"
#include "app/audio/SoundManager.h"
#include "app/feedback/HoldButton.h"
#include "app/feedback/LoggingToggler.h"
#include "app/guides/FirstSetUpGuide.h"
#include "app/info/DisplayFCMTokens.h"
#include "app/info/FamilySharingPanel.h"
#include "app/info/LanguageChooser.h"
#include "app/login/ChildStarsToggler.h"
#include "app/login/ParentArea.h"
#include "app/navigation/SettingsMenu.h"
#include "app/notifications/DesktopReminders.h"
#include "app/notifications/NotificationButton.h"
#include "app/notifications/NotificationConfig.h"
#include "app/notifications/NotificationsAuthorizer.h"
#include "app/notifications/ReminderCalendar.h"
#include "app/persistence/DataManager.h"
#include "app/persistence/HomeArchive.h"
#include "app/scenes/App.h"
#include "app/scenes/AppAssets.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/NavBarSection.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/SetUpGuideSection.h"
#include "app/scenes/UiKit.h"
#include "app/sync/SyncAccount.h"
#include "app/vibration/VibrationToggler.h"
#include "app/widgets/DelayedInteractButton.h"
#include "app/widgets/MaterialManager.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "app/widgets/RepeatClicksToAction.h"
#include "app/widgets/SwitchKnob.h"
#include "app/widgets/TileManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/device/NotificationScheduler.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/BoxCollider2D.h"
#include "engine/media/Material.h"
#include "engine/media/Physics2D.h"
#include "engine/media/SpriteRenderer.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;
namespace W = SectionWidgets;

namespace {

constexpr Engine::Color kSwitchOff = Rgb(0xBDB0A6);  // a switch's track when off
constexpr int kTileLayer = 8;

// A labelled switch: the row's "Toggle" child carries the toggle and its "Check" mark.
Engine::Toggle& MakeSwitchRow(Object& parent, const char* name, const char* label, float y) {
    Object& row = parent.AddChild(name);
    Place(row, {0, 1}, {1, 1}, {16, y - Theme::buttonHeight}, {-16, y});
    auto& text = MakeText(row, "Label", label, Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    Stretch(text.object(), 0, 0, 76, 0);
    auto& box = MakeTile(row, "Toggle", Theme::surfaceAlt, 0.5f);
    PlaceAt(box.object(), {1, 0.5f}, {0, 0}, {68, Theme::minTarget});
    box.object().rect.pivot = {1, 0.5f};
    auto& toggle = box.object().AddComponent<Engine::Toggle>();
    LabelledBy(box.object(), text);
    box.object().GetComponent<Engine::Accessible>()->role = Engine::AccessibleRole::Switch;
    auto& check = MakeTile(box.object(), "Check", Theme::success, 0.5f);
    Stretch(check.object(), 0, 0, 0, 0);
    check.raycastTarget = false;
    toggle.graphic = check;
    // The knob: left on a grey track when off, right on the green when on.
    Object& knobWay = box.object().AddChild("KnobWay");
    Stretch(knobWay, 4, 0, 4, 0);
    auto& knob = MakeTile(knobWay, "Knob", Theme::surface, 0.5f);
    PlaceAt(knob.object(), {0, 0.5f}, {0, 0}, {36, 36});
    knob.object().rect.pivot = {0, 0.5f};
    knob.raycastTarget = false;
    auto& look = box.object().AddComponent<Utility::SwitchKnob>();
    look.toggle = toggle;
    look.knob = knob.object();
    look.track = box;
    look.onColour = Theme::success;
    look.offColour = kSwitchOff;
    look.travel = 68 - 2 * 4 - 36;
    return toggle;
}

// A slider with a fill and a handle over a whole-number range: a finger-high strip that takes
// the touches, with a slim track across its middle.
Engine::Slider& MakeSlider(Object& parent, const char* name, float lo, float hi, float y) {
    auto& hitArea = MakeImage(parent, name, Engine::Color::Clear());
    PlaceAt(hitArea.object(), {0.5f, 1}, {0, y + 8}, {280, Theme::minTarget});
    auto& slider = hitArea.object().AddComponent<Engine::Slider>();
    slider.minValue = lo;
    slider.maxValue = hi;
    slider.wholeNumbers = true;
    auto& track = MakeTile(hitArea.object(), "Track", Theme::surfaceAlt, 0.5f);
    Stretch(track.object(), 0, 16, 0, 16);
    track.raycastTarget = false;
    Object& area = track.object().AddChild("FillArea");
    area.rect.Fill();
    auto& fill = MakeTile(area, "Fill", Theme::secondary, 0.5f);
    // The slider moves its anchors along the track; its own size adds nothing to them.
    fill.object().rect.Fill();
    fill.raycastTarget = false;
    slider.fillRect = fill.object();
    auto& handle = MakeTile(hitArea.object(), "Handle", Theme::primary, 0.5f);
    // The slider anchors the handle to the strip's full height: 16 less makes it a round knob on
    // the track, clear of the labels above the strip.
    handle.object().rect.sizeDelta = {28, -16};
    handle.raycastTarget = false;
    slider.handleRect = handle.object();
    return slider;
}

// A dropdown on its box: the caption inside, the open list in rows a finger can hit, in the
// app's type and colours.
Engine::Dropdown& MakeDropdown(Object& box) {
    auto& dropdown = box.AddComponent<Engine::Dropdown>();
    auto& caption = MakeText(box, "Label", "", Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    Stretch(caption.object(), 12, 0, 30, 0);
    ShrinkToFit(caption, Theme::smallSize);
    // The arrow that says the box opens a list.
    auto& arrow = MakeText(box, "Arrow", "\xE2\x96\xBE", Theme::bodySize, Engine::TextAnchor::MiddleCenter,
                           Theme::inkSoft);
    PlaceAt(arrow.object(), {1, 0.5f}, {-4, 0}, {24, 28});
    arrow.object().rect.pivot = {1, 0.5f};
    dropdown.captionText = caption;
    dropdown.itemHeight = Theme::buttonHeight;
    dropdown.itemFontSize = Theme::bodySize;
    dropdown.listColor = Theme::surface;
    dropdown.chosenColor = Theme::surfaceAlt;
    dropdown.itemTextColor = Theme::ink;
    dropdown.rimColor = Theme::inkSoft;
    return dropdown;
}

// The reminder panel: the day, the hour and the minute of the daily reminder.
void BuildReminderPanel(Object& page, Engine::Button& opener) {
    // Where reminders come from on this device: its own notifications, or (where it cannot
    // schedule any: the browser, the plain desktop) the family's calendar, through a file.
    const bool schedules = Engine::NotificationScheduler::Current() != nullptr;
    const bool calendar = !schedules && Notifications::ReminderCalendar::Available();
    Object& card = W::MakePopup(page, "ReminderPanel", Tr("Reminders"), {340, calendar ? 488.0f : 436.0f});
    Object& root = W::PopupRoot(card);
    root.AddComponent<Engine::CanvasGroup>();
    root.AddComponent<PanelOpenCloseAnim>().fadeTime = 0.3f;
    auto& config = root.AddComponent<Notifications::NotificationConfig>();
    config.confirmClip = Audio::AppClips::Get(Audio::AppClips::ReminderConfirmed);

    auto& dayLabel = MakeText(card, "DayLabel", Tr("Day"), Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    PlaceAt(dayLabel.object(), {0.5f, 1}, {-100, -64}, {80, Theme::buttonHeight});
    auto& dayBox = MakeTile(card, "DayDropdown", Theme::surfaceAlt);
    PlaceAt(dayBox.object(), {0.5f, 1}, {40, -64}, {200, Theme::buttonHeight});
    auto& dropdown = MakeDropdown(dayBox.object());
    LabelledBy(dayBox.object(), dayLabel);
    dropdown.AddOptions(
        {Tr("Monday"), Tr("Tuesday"), Tr("Wednesday"), Tr("Thursday"), Tr("Friday"), Tr("Saturday"), Tr("Sunday")});

    auto& time = MakeHeading(card, "TimeText", config.timeText);
    PlaceAt(time.object(), {0.5f, 1}, {0, -116}, {280, 30});
    auto& hourLabel = MakeText(card, "HourLabel", Tr("Hour"), Theme::smallSize, Engine::TextAnchor::MiddleLeft);
    PlaceAt(hourLabel.object(), {0.5f, 1}, {-50, -148}, {180, 22});
    auto& hourText = MakeText(card, "HourText", "", Theme::smallSize, Engine::TextAnchor::MiddleRight);
    PlaceAt(hourText.object(), {0.5f, 1}, {102, -148}, {76, 22});
    auto& hour = MakeSlider(card, "HourSlider", 0, 23, -178);
    LabelledBy(hour.object(), hourLabel);
    auto& minuteLabel = MakeText(card, "MinuteLabel", Tr("Minute"), Theme::smallSize, Engine::TextAnchor::MiddleLeft);
    PlaceAt(minuteLabel.object(), {0.5f, 1}, {-50, -218}, {180, 22});
    auto& minuteText = MakeText(card, "MinuteText", "", Theme::smallSize, Engine::TextAnchor::MiddleRight);
    PlaceAt(minuteText.object(), {0.5f, 1}, {102, -218}, {76, 22});
    auto& minute = MakeSlider(card, "MinuteSlider", 0, 59, -248);
    LabelledBy(minute.object(), minuteLabel);

    // The desktop shows them itself while the app runs, and the calendar while it is closed.
    const bool whileOpen = Notifications::DesktopReminders::Available();
    auto& where = MakeText(card, "WhereText",
                           schedules ? Tr("The reminders come as notifications from this device, even while Larkspur "
                                          "is closed.")
                           : whileOpen && calendar
                               ? Tr("While Larkspur is open, this computer shows the reminders. Add them to "
                                    "your calendar to be reminded while it is closed.")
                           : calendar  ? Tr("This device cannot send the reminders by itself. Add them to your "
                                             "calendar, which reminds you even while Larkspur is closed.")
                           : whileOpen ? Tr("While Larkspur is open, this computer shows the reminders.")
                                       : Tr("This device cannot send the reminders."),
                           Theme::smallSize, Engine::TextAnchor::MiddleCenter);
    PlaceAt(where.object(), {0.5f, 1}, {0, -284}, {300, 66});
    if (calendar) {
        auto& add = MakeButton(card, "CalendarButton", Tr("Add to my calendar"), Theme::secondary);
        PlaceAt(add.object(), {0.5f, 1}, {0, -360}, {240, 44});
        Engine::Ref<Notifications::NotificationConfig> chosen(config);
        W::OnClick(add, [chosen] {
            if (chosen) chosen->AddToCalendar();
        });
    }

    config.dayDropdown = dropdown;
    config.hourSlider = hour;
    config.minuteSlider = minute;
    config.timeTMPText = time;
    config.hourTMPText = hourText;
    config.minuteTMPText = minuteText;

    auto& confirm = MakeButton(card, "ConfirmButton", Tr("Save"), Theme::primary);
    PlaceAt(confirm.object(), {0.5f, 0}, {75, 22}, {135, 48});
    auto& cancel = MakeButton(card, "CancelButton", Tr("Cancel"), Theme::secondary);
    PlaceAt(cancel.object(), {0.5f, 0}, {-75, 22}, {135, 48});
    W::SetPopupKeys(card, &confirm, &cancel);
    Engine::Ref<Notifications::NotificationConfig> configRef(config);
    Engine::Ref<PanelOpenCloseAnim> anim(*root.GetComponent<PanelOpenCloseAnim>());
    Engine::Ref<Object> rootRef(root);
    W::OnClick(confirm, [configRef] {
        if (configRef) configRef->Confirm();
    });
    W::OnClick(cancel, [anim] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayBackClip();
        if (anim) anim->PanelFadeOut();
    });
    W::OnClick(opener, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
        if (rootRef) rootRef->SetActive(true);
    });
}

// Family sharing: the WebDAV folder the charts are shared through, and the sync's status.
void BuildFamilySharingPanel(Object& page, Engine::Button& opener) {
    Object& card = W::MakePopup(page, "FamilySharingPanel", Tr("Family sharing"), {360, 648});
    Object& root = W::PopupRoot(card);
    auto& panel = root.AddComponent<Info::FamilySharingPanel>();

    auto& intro = MakeText(card, "Intro",
                           Tr("Share the charts with the family's other devices through a WebDAV folder "
                              "(Nextcloud, ownCloud, a NAS)."),
                           Theme::smallSize, Engine::TextAnchor::MiddleLeft, Theme::inkSoft);
    Place(intro.object(), {0, 1}, {1, 1}, {20, -140}, {-20, -56});
    struct Field {
        const char* name;
        const char* label;
        const char* placeholder;
        Engine::Ref<Engine::InputField> Info::FamilySharingPanel::*slot;
    };
    const Field fields[] = {
        {"Server", N_("Server address"), "https://cloud.example.org", &Info::FamilySharingPanel::serverField},
        {"User", N_("User name"), "anna", &Info::FamilySharingPanel::userField},
        {"Password", N_("App password"), Info::FamilySharingPanel::kPasswordEmpty,
         &Info::FamilySharingPanel::passwordField},
        {"Folder", N_("Folder"), Sync::SyncAccount::kDefaultFolder, &Info::FamilySharingPanel::folderField},
    };
    float y = -144;
    for (const Field& f : fields) {
        auto& label = MakeText(card, std::string(f.name) + "Label", Tr(f.label), Theme::smallSize,
                               Engine::TextAnchor::MiddleLeft);
        Place(label.object(), {0, 1}, {1, 1}, {20, y - 22}, {-20, y});
        auto& field = W::MakeInputField(
            card, std::string(f.name) + "Input",
            f.slot == &Info::FamilySharingPanel::passwordField ? Tr(f.placeholder) : f.placeholder, 400);
        Place(field.object(), {0, 1}, {1, 1}, {20, y - 24 - Theme::buttonHeight}, {-20, y - 24});
        LabelledBy(field.object(), label);
        panel.*(f.slot) = field;
        if (f.slot != &Info::FamilySharingPanel::serverField) {
            panel.accountRows.emplace_back(label.object());
            panel.accountRows.emplace_back(field.object());
        }
        y -= 76;
    }
    panel.passwordField->contentType = Engine::InputField::ContentType::Password;
    if (auto* hint = dynamic_cast<Engine::Text*>(panel.passwordField->placeholder.get())) panel.passwordHint = *hint;

    auto& status = MakeText(card, "StatusText", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter);
    Place(status.object(), {0, 1}, {1, 1}, {20, -518}, {-20, -452});
    panel.statusText = status;

    auto& connect = MakeButton(card, "ConnectButton", Tr("Connect"), Theme::primary);
    PlaceAt(connect.object(), {0.5f, 1}, {-Info::FamilySharingPanel::kButtonOffset, -524}, {153, Theme::buttonHeight});
    auto& syncNow = MakeButton(card, "SyncNowButton", Tr("Sync now"), Theme::secondary);
    PlaceAt(syncNow.object(), {0.5f, 1}, {Info::FamilySharingPanel::kButtonOffset, -524}, {153, Theme::buttonHeight});
    // A server's certificate refused: the question in place of the user, password and folder.
    Object& question = card.AddChild("CertificateQuestion");
    Place(question, {0, 1}, {1, 1}, {20, -518}, {-20, -222});
    auto& questionText = MakeText(question, "QuestionText", "", Theme::smallSize, Engine::TextAnchor::UpperLeft);
    Place(questionText.object(), {0, 1}, {1, 1}, {0, -128}, {0, 0});
    auto& fingerprint = MakeText(question, "FingerprintText", "", Theme::bodySize, Engine::TextAnchor::MiddleCenter);
    Place(fingerprint.object(), {0, 1}, {1, 1}, {0, -292}, {0, -136});
    panel.certificateQuestion = question;
    panel.certificateText = questionText;
    panel.fingerprintText = fingerprint;
    question.SetActive(false);
    auto& trust = MakeButton(card, "TrustButton", Tr(Info::FamilySharingPanel::kTrustLabel), Theme::primary);
    PlaceAt(trust.object(), {0.5f, 1}, {0, -524}, {320, Theme::buttonHeight});
    trust.object().SetActive(false);
    panel.trustButton = trust;

    auto& stop = MakeButton(card, "StopButton", Tr("Stop sharing"), Theme::danger);
    PlaceAt(stop.object(), {0.5f, 0}, {-Info::FamilySharingPanel::kButtonOffset, 16}, {153, Theme::buttonHeight});
    auto& close = MakeButton(card, "CloseButton", Tr("Close"), Theme::secondary);
    PlaceAt(close.object(), {0.5f, 0}, {Info::FamilySharingPanel::kButtonOffset, 16}, {153, Theme::buttonHeight});
    W::SetPopupKeys(card, nullptr, &close);
    panel.connectButton = connect;
    panel.closeButton = close;
    panel.syncNowButton = syncNow;
    panel.stopButton = stop;

    Engine::Ref<Info::FamilySharingPanel> panelRef(panel);
    Engine::Ref<Object> rootRef(root);
    W::OnClick(connect, [panelRef] {
        if (panelRef) panelRef->Connect();
    });
    W::OnClick(syncNow, [panelRef] {
        if (panelRef) panelRef->SyncNow();
    });
    W::OnClick(trust, [panelRef] {
        if (panelRef) panelRef->TrustCertificate();
    });
    W::OnClick(stop, [panelRef] {
        if (panelRef) panelRef->StopSharing();
    });
    W::OnClick(close, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayBackClip();
        if (rootRef) rootRef->SetActive(false);
    });
    W::OnClick(opener, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
        if (rootRef) rootRef->SetActive(true);
    });
}

// A switch of the Display panel: its setting in the settings store, applied at once when it is
// switched.
Engine::Toggle& MakeStoredSwitch(Object& card, const char* name, const char* label, float y, const char* key) {
    auto& toggle = MakeSwitchRow(card, name, label, y);
    toggle.SetIsOnWithoutNotify(Engine::Settings::GetInt(key) != 0);
    toggle.onValueChanged.Subscribe(
        [key](bool on) {
            Engine::Settings::SetInt(key, on ? 1 : 0);
            Engine::Settings::Save();
            App::ApplyStoredPreferences();
        },
        &toggle);
    return toggle;
}

// How the app looks and moves for the person: less motion, more contrast, the text size (kept in
// the settings store; each choice holds at once, on the screen as it is: the panel stays open).
void BuildDisplayPanel(Object& page, Engine::Button& opener) {
    Object& card = W::MakePopup(page, "DisplayPanel", Tr("Display"), {340, 292});
    Object& root = W::PopupRoot(card);
    MakeStoredSwitch(card, "MotionRow", Tr("Less motion"), -56, App::kReducedMotionKey);
    MakeStoredSwitch(card, "ContrastRow", Tr("More contrast"), -108, App::kHighContrastKey);

    Object& sizeRow = card.AddChild("TextSizeRow");
    Place(sizeRow, {0, 1}, {1, 1}, {16, -160 - Theme::buttonHeight}, {-16, -160});
    auto& sizeLabel = MakeText(sizeRow, "Label", Tr("Text size"), Theme::bodySize, Engine::TextAnchor::MiddleLeft);
    Stretch(sizeLabel.object(), 0, 0, 124, 0);
    auto& sizeBox = MakeTile(sizeRow, "TextSizeDropdown", Theme::surfaceAlt);
    PlaceAt(sizeBox.object(), {1, 0.5f}, {0, 0}, {116, Theme::buttonHeight});
    sizeBox.object().rect.pivot = {1, 0.5f};
    auto& sizes = MakeDropdown(sizeBox.object());
    LabelledBy(sizeBox.object(), sizeLabel);
    static constexpr int kSizes[] = {100, 125, 150, 175, 200};
    std::vector<std::string> options;
    int chosen = 0;
    const int stored = Engine::Settings::GetInt(App::kTextSizeKey, 100);
    for (int i = 0; i < 5; ++i) {
        options.push_back(TrF("{0}%", kSizes[i]));
        if (kSizes[i] <= stored) chosen = i;
    }
    sizes.AddOptions(options);
    sizes.SetValueWithoutNotify(chosen);
    sizes.onValueChanged.Subscribe(
        [](int index) {
            if (index < 0 || index >= 5) return;
            Engine::Settings::SetInt(App::kTextSizeKey, kSizes[index]);
            Engine::Settings::Save();
            App::ApplyStoredPreferences();
        },
        &sizes);

    auto& close = MakeButton(card, "CloseButton", Tr("Close"), Theme::secondary);
    PlaceAt(close.object(), {0.5f, 0}, {0, 16}, {135, Theme::buttonHeight});
    W::SetPopupKeys(card, nullptr, &close);
    Engine::Ref<Object> rootRef(root);
    W::OnClick(close, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayBackClip();
        if (rootRef) rootRef->SetActive(false);
    });
    W::OnClick(opener, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayNormalClip();
        if (rootRef) rootRef->SetActive(true);
    });
}

// The question before everything is deleted, and what it says when the home is shared: the
// reset stops the sharing first, so the charts stay on the family's other devices.
constexpr const char* kResetAlone = N_(
    "Every chart, every task you made and every setting will be deleted. This cannot be undone.");
constexpr const char* kResetShared = N_(
    "Every chart, every task you made and every setting will be deleted from this device. This cannot be "
    "undone.\n\nThe charts shared with the family stay on the family's other devices and on the server. "
    "This device stops sharing; connect it again to bring them back.");
constexpr Engine::Vector2 kResetAloneCard{360, 290}, kResetSharedCard{360, 390};

void BuildResetQuestion(Object& page, HoldButton& hold) {
    Object& card = W::MakePopup(page, "ResetPanel", Tr("Delete all data?"), kResetAloneCard);
    Object& root = W::PopupRoot(card);
    auto& text = MakeText(card, "Text", Tr(kResetAlone), Theme::bodySize);
    Stretch(text.object(), 22, 90, 22, 68);
    auto& yes = MakeButton(card, "YesButton", Tr("Delete"), Theme::danger);
    PlaceAt(yes.object(), {0.5f, 0}, {75, 22}, {135, 48});
    auto& no = MakeButton(card, "NoButton", Tr("Keep"), Theme::secondary);
    PlaceAt(no.object(), {0.5f, 0}, {-75, 22}, {135, 48});
    // Delete takes nothing for a moment after the question comes up, a bar along its foot
    // filling meanwhile: a second tap meant for the hold button, or a key still held, does not
    // answer it.
    auto& wait = MakeImage(yes.object(), "DelaySlider", Engine::Color::Clear());
    Place(wait.object(), {0, 0}, {1, 0}, {14, 6}, {-14, 10});
    wait.raycastTarget = false;
    auto& delaySlider = wait.object().AddComponent<Engine::Slider>();
    delaySlider.interactable = false;
    Object& waitArea = wait.object().AddChild("FillArea");
    waitArea.rect.Fill();
    auto& waitFill = MakeTile(waitArea, "Fill", Theme::onPrimary, 0.5f);
    waitFill.object().rect.Fill();
    waitFill.raycastTarget = false;
    delaySlider.fillRect = waitFill.object();
    Decorative(wait.object());
    wait.object().SetActive(false);
    yes.object().AddComponent<Utility::DelayedInteractButton>().delay = 2;
    // Dimmed while it waits, its label still as readable as on any button.
    yes.colors.disabledColor = {0.62f, 0.62f, 0.62f, 1};
    // Deleting is never the default: Enter presses it only when the focus is on it.
    W::SetPopupKeys(card, nullptr, &no);
    Engine::Ref<Object> rootRef(root);
    hold.OnLongPress.Subscribe(
        [rootRef, cardRef = Engine::Ref<Object>(card), textRef = Engine::Ref<Engine::Text>(text)] {
            if (!rootRef) return;
            const auto account = Sync::SyncAccount::Load(Engine::Paths::Home());
            const bool shared = account && account->Configured();
            if (textRef) textRef->text = Tr(shared ? kResetShared : kResetAlone);
            if (cardRef) W::SetPopupSize(*cardRef, shared ? kResetSharedCard : kResetAloneCard);
            rootRef->SetActive(true);
        });
    W::OnClick(yes, [] {
        if (DataPersistence::DataManager::Instance) DataPersistence::DataManager::Instance->ResetApp();
    });
    W::OnClick(no, [rootRef] {
        if (Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayBackClip();
        if (rootRef) rootRef->SetActive(false);
    });
}

// A small shape of rounded tiles, world-space, that the material controls round.
void BuildTileSample(Engine::Scene& scene, const std::shared_ptr<Engine::Material>& material) {
    // Build finds this object by the name "TileSample" when the developer panel opens; renaming it
    // here means renaming it there too.
    Object& sample = scene.CreateObject("TileSample");
    // Eight cells of a 3 by 3 grid form a ring, and the ninth, in the middle, is made as an
    // inactive tile. The shape so has both outer corners and inner ones round the hole.
    const Engine::Vector2 occupied[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    const Engine::Vector2 empty[] = {{1, 1}};
    auto tile = [&](Engine::Vector2 at, bool isActive) {
        // The name is built from the cell's column and row, so the cell {2, 0} becomes "Tile20".
        // Both numbers are written without a separator, which stays unambiguous while they have
        // one digit each.
        Object& o = sample.AddChild(fmt::format("Tile{0}{1}", static_cast<int>(at.x), static_cast<int>(at.y)));
        o.layer = kTileLayer;
        o.rect.anchoredPosition = at;
        o.rect.sizeDelta = {1, 1};
        auto& renderer = o.AddComponent<Engine::SpriteRenderer>();
        // Every tile refers to the same material object, which the panel's preview also uses, so a
        // change made to that object reaches all of them.
        renderer.sharedMaterial = material;
        o.AddComponent<Engine::BoxCollider2D>();
        auto& t = o.AddComponent<TileManager>();
        t.isActive = isActive;
        t.activeColor = Theme::secondary;
        // The mask is made from the same constant as the tile's own layer above. If the two
        // differed, the tiles would look for neighbours on a layer where none of them are.
        t.collisionMask = Engine::Physics2D::Layer(kTileLayer);
    };
    for (auto at : occupied) tile(at, true);
    for (auto at : empty) tile(at, false);
    sample.SetActive(false);
}

// Opened by five taps on the version: the push token and the rounded-tile material controls.
Object& BuildDeveloperPanel(Engine::Scene& scene, Object& page) {
    Object& card = W::MakePopup(page, "DeveloperPanel", Tr("Developer"), {360, 500});
    Object& root = W::PopupRoot(card);

    auto& token = MakeButton(card, "TokenButton", Tr("Show push token"), Theme::secondary);
    PlaceAt(token.object(), {0.5f, 1}, {0, -56}, {255, 45});
    auto& display = token.object().AddComponent<Info::DisplayFCMTokens>();
    Engine::Ref<Info::DisplayFCMTokens> displayRef(display);
    W::OnClick(token, [displayRef] {
        if (displayRef) displayRef->DisplayDeviceFCMToken();
    });

    // The rounded-corner material: the corners, the radius and the inversion.
    auto material = Engine::Material::RoundedCorners();
    material->SetFloat(Engine::Material::kRadius, 0.3f);
    auto& preview = MakeImage(card, "Preview", Theme::star);
    PlaceAt(preview.object(), {0.5f, 1}, {0, -106}, {72, 72});
    preview.material = material;
    auto& manager = card.AddComponent<MaterialManager>();
    manager.roundedSquare = material;
    manager.TopLeftToggle = MakeSwitchRow(card, "TopLeft", Tr("Top left corner"), -188);
    manager.TopRightToggle = MakeSwitchRow(card, "TopRight", Tr("Top right corner"), -240);
    manager.BottomLeftToggle = MakeSwitchRow(card, "BottomLeft", Tr("Bottom left corner"), -292);
    manager.BottomRightToggle = MakeSwitchRow(card, "BottomRight", Tr("Bottom right corner"), -344);
    manager.InvertToggle = MakeSwitchRow(card, "Invert", Tr("Inverted"), -396);
    manager.RoundnessSlider = MakeSlider(card, "RoundnessSlider", 0, 1, -452);
    manager.RoundnessSlider->wholeNumbers = false;
    Name(manager.RoundnessSlider->object(), Tr("Roundness"));
    Engine::Ref<MaterialManager> managerRef(manager);
    for (auto* t : {&manager.TopLeftToggle, &manager.TopRightToggle, &manager.BottomLeftToggle,
                    &manager.BottomRightToggle, &manager.InvertToggle}) {
        (*t)->onValueChanged.Subscribe([managerRef](bool) {
            if (managerRef) managerRef->UpdateMaterial();
        });
    }
    manager.RoundnessSlider->onValueChanged.Subscribe([managerRef](float) {
        if (managerRef) managerRef->UpdateMaterial();
    });
    BuildTileSample(scene, material);

    auto& close = MakeButton(card, "CloseButton", Tr("Close"), Theme::secondary);
    PlaceAt(close.object(), {1, 1}, {-8, -8}, {96, Theme::buttonHeight});
    // The title between the corners, clear of the close button.
    if (Object* heading = card.FindChild("Title")) heading->rect.sizeDelta.x = -2 * (96 + 12);
    close.object().rect.pivot = {1, 1};
    W::SetPopupKeys(card, nullptr, &close);
    Engine::Ref<Object> rootRef(root);
    W::OnClick(close, [rootRef] {
        if (rootRef) rootRef->SetActive(false);
    });
    return root;
}

// The page's rows, top to bottom: each a control, or two side by side. Upright they run in one
// column; on a screen on its side in two (the switches, the rest). The page is as tall as its
// rows need and scrolls on a short screen.
struct SettingsLine {
    const char* left;
    const char* right;  // beside it, or none
    float height;
    bool besideTab = false;  // kept clear of the navigation tab in the corner
};
constexpr SettingsLine kFirstColumn[] = {
    {"VersionText", nullptr, 44, true}, {"RightsText", nullptr, 24, true}, {"SoundRow", "VibrationRow", 48},
    {"ChildStarsRow", nullptr, 48},     {"LoggingRow", nullptr, 48},       {"LanguageRow", nullptr, 48},
};
constexpr SettingsLine kSecondColumn[] = {
    {"RemindersButton", "FamilySharingButton", 48}, {"NotificationSettingsButton", nullptr, 48},
    {"GuideButton", "DisplayButton", 48},           {"HomeButton", "ContactButton", 48},
    {"PrivacyButton", "TermsButton", 48},           {"ResetButton", nullptr, 52},
    {"ExportButton", "ImportButton", 48},
};
constexpr float kTitleLine = 8 + 48;
constexpr float kLineGap = 8;
// The room a button's label keeps from its ends.
constexpr float kLabelPadding = 8;

// Whether a button's label reads on one line at its full size in this width.
bool LabelFits(const Object& button, float width) {
    const Object* label = button.FindChild("Label");
    const auto* text = label ? label->GetComponent<Engine::Text>() : nullptr;
    return !text || text->PreferredSize(0).x + 2 * kLabelPadding <= width;
}

// Places one column's lines from `top` down (y from the page's top), returns where it ended. Two
// buttons share a line when both labels read at full size in half of it; else each has its own.
float PlaceColumn(Object& page, std::span<const SettingsLine> lines, float x, float width, float top) {
    float y = top;
    for (const SettingsLine& line : lines) {
        Object* left = page.FindChild(line.left);
        Object* right = line.right ? page.FindChild(line.right) : nullptr;
        if (!left) continue;
        const float half = (width - kLineGap) / 2;
        if (right && right->activeSelf() && (!LabelFits(*left, half) || !LabelFits(*right, half))) {
            PlaceAt(*left, {0, 1}, {x, -y}, {width, line.height});
            y += line.height + kLineGap;
            PlaceAt(*right, {0, 1}, {x, -y}, {width, line.height});
            y += line.height + kLineGap;
            continue;
        }
        if (line.besideTab) {
            // Centred, as clear of the screen's right edge as of the tab on its left.
            const float inset = std::max(0.0f, Theme::besideNavTab - x);
            PlaceAt(*left, {0, 1}, {x + inset, -y}, {width - 2 * inset, line.height});
            y += line.height + kLineGap;
            continue;
        }
        PlaceAt(*left, {0, 1}, {x, -y}, {right ? half : width, line.height});
        if (right) PlaceAt(*right, {0, 1}, {x + half + kLineGap, -y}, {half, line.height});
        y += line.height + kLineGap;
    }
    return y;
}

void ArrangeSettingsPage(Object& page, const Engine::LayoutRoom& room) {
    const float w = room.parent.x;
    const bool twoColumns = room.landscape() && w >= 640;
    const float m = w < 360 ? Theme::gap : Theme::margin;
    float bottom = 0;
    if (twoColumns) {
        const float column = std::min((w - 3 * m) / 2, 420.0f);
        const float left = (w - 2 * column - m) / 2;
        bottom = std::max(PlaceColumn(page, kFirstColumn, left, column, kTitleLine + kLineGap),
                          PlaceColumn(page, kSecondColumn, left + column + m, column, kTitleLine + kLineGap));
    } else {
        const float column = std::min(w - 2 * m, 440.0f);
        const float left = (w - column) / 2;
        bottom = PlaceColumn(page, kSecondColumn, left, column,
                             PlaceColumn(page, kFirstColumn, left, column, kTitleLine + kLineGap));
    }
    TopStrip(page, std::max(room.parent.y, bottom + m));
}

}  // namespace

void SettingsScene::Build(Engine::Scene& scene) {
    Object& managers = BuildManagers(scene);
    // A parent's screen: locked, the app goes back to the chart list.
    auto& parentArea = managers.AddComponent<Login::ParentArea>();
    parentArea.parentsScene = true;
    parentArea.chartListScene = kMainScene;
    managers.AddComponent<Notifications::NotificationsAuthorizer>();

    Object& canvas = MakeCanvas(scene, "SettingsCanvas");
    // The page scrolls where the screen is shorter than its rows (a small phone, a phone on its
    // side); its pop-ups cover the screen, over the page wherever it stands.
    canvas.AddComponent<Engine::Image>().color = Theme::background;
    auto& pageScroll = canvas.AddComponent<Engine::ScrollRect>();
    pageScroll.horizontal = false;
    pageScroll.vertical = true;
    Object& page = MakePanel(canvas, "Page", Theme::background);
    pageScroll.content = page;
    Arrange(page, ArrangeSettingsPage);
    auto& title = MakeHeading(page, "Title", Tr("Settings"), Theme::titleSize);
    TopStrip(title.object(), 48, 8);
    // Clear of the navigation tab in the corner.
    title.object().rect.sizeDelta.x = -2 * (Theme::navTabWidth + Theme::margin);

    auto& menu = page.AddComponent<Navigation::SettingsMenu>();
    auto& version = MakeText(page, "VersionText", Tr("App Version: "), Theme::bodySize);
    // A thumb's height: five taps on it open the developer panel.
    auto& rights = MakeText(page, "RightsText", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    menu.appVerText = version;
    menu.copywriteTMPText = rights;

    // Five taps on the version open the developer panel.
    version.raycastTarget = true;
    auto& versionButton = version.object().AddComponent<Engine::Button>();
    versionButton.colorTint = false;
    auto& repeat = version.object().AddComponent<Utility::RepeatClicksToAction>();
    repeat.clicksToAction = 5;
    Object& developer = BuildDeveloperPanel(scene, canvas);
    Engine::Ref<Utility::RepeatClicksToAction> repeatRef(repeat);
    W::OnClick(versionButton, [repeatRef] {
        if (repeatRef) repeatRef->OnClick();
    });
    Engine::Ref<Object> developerRef(developer);
    repeat.action.Subscribe([developerRef] {
        if (developerRef) developerRef->SetActive(true);
        if (Object* tiles = developerRef ? developerRef->runtime().FindObject("TileSample") : nullptr)
            tiles->SetActive(true);
    });

    // The switches, each read from and stored in the settings store.
    // Sound and vibration share a row, each half of it.
    auto& sound = MakeSwitchRow(page, "SoundRow", Tr("Sound"), -210);
    sound.object().AddComponent<Audio::AudioToggler>().mixerGroup = AppAssets::Get().mixer->master();
    auto& vibration = MakeSwitchRow(page, "VibrationRow", Tr("Vibration"), -210);
    vibration.object().AddComponent<Vibration::VibrationToggler>();
    auto& childStars = MakeSwitchRow(page, "ChildStarsRow", Tr("Children give their own stars"), -270);
    childStars.object().AddComponent<Login::ChildStarsToggler>();
    auto& logging = MakeSwitchRow(page, "LoggingRow", Tr("Full logging"), -330);
    logging.object().AddComponent<LoggingToggler>();

    // The language: the system's, or one chosen here; each name in its own language.
    Object& languageRow = page.AddChild("LanguageRow");
    auto& languageLabel = MakeText(languageRow, "Label", Tr("Language"), Theme::bodySize,
                                   Engine::TextAnchor::MiddleLeft);
    Stretch(languageLabel.object(), 0, 0, 172, 0);
    auto& languageBox = MakeTile(languageRow, "LanguageDropdown", Theme::surfaceAlt);
    PlaceAt(languageBox.object(), {1, 0.5f}, {0, 0}, {165, Theme::buttonHeight});
    languageBox.object().rect.pivot = {1, 0.5f};
    auto& languages = MakeDropdown(languageBox.object());
    LabelledBy(languageBox.object(), languageLabel);
    languages.AddOptions({Tr("System"), "English", "Espa\xC3\xB1ol"});
    auto& chooser = languageBox.object().AddComponent<Info::LanguageChooser>();
    chooser.dropdown = languages;
    chooser.sceneIndex = kSettingsScene;

    auto& reminders = MakeButton(page, "RemindersButton", Tr("Reminders"), Theme::primary);
    // Where the app has no transport (the browser), the panel says that sharing is not there.
    auto& familySharing = MakeButton(page, "FamilySharingButton", Tr("Family sharing"), Theme::primary);
    auto& notifications = MakeButton(page, "NotificationSettingsButton", Tr("Notification settings"), Theme::primary);
    notifications.object().AddComponent<Notifications::NotificationButton>();
    auto& guideButton = MakeButton(page, "GuideButton", Tr("Show the set-up guide"), Theme::primary);
    auto& display = MakeButton(page, "DisplayButton", Tr("Display"), Theme::primary);

    // The maker's web pages.
    struct Page {
        const char* name;
        const char* label;
        void (Navigation::SettingsMenu::*open)();
    };
    const Page pages[] = {
        {"HomeButton", N_("Website"), &Navigation::SettingsMenu::OpenCompanyWebURL},
        {"ContactButton", N_("Contact us"), &Navigation::SettingsMenu::OpenCompanyWebContactURL},
        {"PrivacyButton", N_("Privacy"), &Navigation::SettingsMenu::OpenCompanyWebPrivacyPolicyURL},
        {"TermsButton", N_("Terms"), &Navigation::SettingsMenu::OpenCompanyWebTermsURL},
    };
    Engine::Ref<Navigation::SettingsMenu> menuRef(menu);
    for (const auto& p : pages) {
        auto& b = MakeButton(page, p.name, Tr(p.label), Theme::secondary);
        auto open = p.open;
        W::OnClick(b, [menuRef, open] {
            if (menuRef) (menuRef.get()->*open)();
        });
    }

    auto& reset = MakeButton(page, "ResetButton", Tr("Hold to delete all data"), Theme::danger);
    auto& hold = reset.object().AddComponent<HoldButton>();
    hold.requiredHoldTime = 1.5f;
    // Fills from the left, under the label, while held.
    auto& resetFill = MakeTile(reset.object(), "HoldFill", Theme::dangerDark, Theme::buttonRadius);
    resetFill.object().rect.Fill();
    resetFill.object().SetAsFirstSibling();
    resetFill.raycastTarget = false;
    resetFill.object().SetActive(false);
    hold.holdFill = resetFill;

    // Where the front end can hand over and pick files (the browser), the whole home goes out
    // as one file and comes back from one.
    if (DataPersistence::HomeArchive::Available()) {
        auto& exportButton = MakeButton(page, "ExportButton", Tr("Export the home"), Theme::secondary);
        W::OnClick(exportButton, [] { DataPersistence::HomeArchive::ExportToDevice(); });
        auto& importButton = MakeButton(page, "ImportButton", Tr("Import a home"), Theme::secondary);
        W::OnClick(importButton, [] { DataPersistence::HomeArchive::PickImport(); });
    }

    BuildReminderPanel(canvas, reminders);
    BuildFamilySharingPanel(canvas, familySharing);
    BuildDisplayPanel(canvas, display);
    BuildResetQuestion(canvas, hold);
    // Over every row of the page, which are built after it.
    developer.SetAsLastSibling();
    BuildNavBar(scene, true);
    Guides::FirstSetUpGuide& guide = BuildSetUpGuide(scene);
    Engine::Ref<Guides::FirstSetUpGuide> guideRef(guide);
    W::OnClick(guideButton, [guideRef] {
        if (guideRef) guideRef->RunSetUpGuide();
    });
    BuildInfoPanel(scene, managers);
}

}  // namespace Larkspur::Scenes
