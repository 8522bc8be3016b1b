#include "app/scenes/LoginSection.h"

#include "app/feedback/AppClips.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
#include "app/shell/LockButton.h"
#include "app/shell/LoginHandler.h"
#include "app/widgets/PanelToggle.h"
#include "engine/core/Scene.h"
#include "engine/ui/InputField.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;
namespace W = SectionWidgets;

namespace {
constexpr int kPinFieldLimit = 12;
// Above the chart list and the chart view, below the set-up guide and the information panel.
constexpr int kLoginSortingOrder = 50;

Engine::InputField& PinField(Object& parent, const char* name, const char* placeholder) {
    auto& field = W::MakeInputField(parent, name, placeholder, kPinFieldLimit);
    field.contentType = Engine::InputField::ContentType::Alphanumeric;
    // Dots, not the letters: a child looking over a shoulder sees nothing to copy.
    field.asteriskChar = "\u2022";
    field.SetMasked(true);
    return field;
}

constexpr const char* kEyeShow = "\xF0\x9F\x91\x81\xEF\xB8\x8F";  // an eye: show the PIN
constexpr const char* kEyeHide = "\xF0\x9F\x99\x88";              // see-no-evil: hide it again
}  // namespace

Login::LoginHandler& BuildLogin(Engine::Scene& scene, Object& parentCanvas) {
    Object& canvas = MakeCanvas(scene, "Login", kLoginSortingOrder);
    Object& panel = MakePanel(canvas, "Panel", Theme::background);

    auto& badge = MakeTile(panel, "Badge", Theme::star, 0.5f);
    PlaceAt(badge.object(), {0.5f, 1}, {0, -100}, {100, 100});
    auto& lock = MakeText(badge.object(), "Icon", "\xF0\x9F\x94\x92", 56);  // a padlock
    lock.font = Theme::emojiFont;
    lock.object().rect.Fill();

    auto& heading = MakeHeading(panel, "Heading", Tr("Login"), Theme::titleSize);
    PlaceAt(heading.object(), {0.5f, 1}, {0, -200}, {480, 60});
    auto& message = MakeText(panel, "Message", "", Theme::bodySize, Engine::TextAnchor::MiddleCenter, Theme::ink);
    PlaceAt(message.object(), {0.5f, 1}, {0, -262}, {500, 60});
    // The PIN as dots, the eye that shows it, and the button that submits it (Enter does too).
    auto& pin = PinField(panel, "PinInput", Tr("PIN: 4+ letters or digits"));
    PlaceAt(pin.object(), {0.5f, 1}, {-42, -340}, {336, 70});
    auto& eye = MakeButton(panel, "ShowPinButton", "", Theme::surfaceAlt, Theme::ink);
    PlaceAt(eye.object(), {0.5f, 1}, {176, -340}, {70, 70});
    Round(*eye.object().GetComponent<Engine::Image>(), Theme::tileRadius);
    Name(eye.object(), Tr("Show the PIN"));
    auto& eyeIcon = MakeText(eye.object(), "Icon", kEyeShow, 34);
    eyeIcon.font = Theme::emojiFont;
    eyeIcon.object().rect.Fill();
    eyeIcon.raycastTarget = false;
    auto& unlock = MakeButton(panel, "UnlockButton", Tr("Unlock"), Theme::primary);
    PlaceAt(unlock.object(), {0.5f, 1}, {0, -428}, {416, 68});
    auto& hint = MakeText(panel, "Hint", Tr("Only grown-ups past this point!"), Theme::smallSize,
                          Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(hint.object(), {0.5f, 1}, {0, -494}, {480, 40});
    // Asked for by a locked control: the way back to the screen, still locked.
    auto& cancel = MakeButton(panel, "CancelButton", Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(cancel.object(), {0.5f, 1}, {0, -548}, {416, 64});
    cancel.object().SetActive(false);

    // The form that replaces the PIN, behind its own button.
    auto& change = MakeButton(panel, "ChangePinButton", Tr("Change pin"), Theme::secondary);
    PlaceAt(change.object(), {0.5f, 0}, {0, 60}, {240, 64});
    Object& resetPanel = panel.AddChild("ResetPanel");
    PlaceAt(resetPanel, {0.5f, 0}, {0, 126}, {460, 290});
    resetPanel.AddComponent<Engine::Image>().color = Theme::surface;
    Round(*resetPanel.GetComponent<Engine::Image>(), 0.08f);
    auto& resetTitle = MakeHeading(resetPanel, "Title", Tr("Change pin"));
    TopStrip(resetTitle.object(), 56, 8);
    auto& oldPin = PinField(resetPanel, "OldPinInput", Tr("Old pin"));
    PlaceAt(oldPin.object(), {0.5f, 1}, {0, -70}, {380, 56});
    auto& newPin = PinField(resetPanel, "NewPinInput", Tr("New pin (4 letters or digits)"));
    PlaceAt(newPin.object(), {0.5f, 1}, {0, -136}, {380, 56});
    auto& result = MakeText(resetPanel, "ResultText", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter,
                            Theme::inkSoft);
    PlaceAt(result.object(), {0.5f, 1}, {0, -196}, {420, 36});
    auto& resetButton = MakeButton(resetPanel, "ResetButton", Tr("Save new pin"), Theme::primary);
    PlaceAt(resetButton.object(), {0.5f, 0}, {0, 16}, {240, 60});
    auto& toggle = change.object().AddComponent<Utility::PanelToggle>();
    toggle.toPanel = resetPanel;
    toggle.basicToggle = true;
    resetPanel.SetActive(false);

    Object& logic = canvas.AddChild("LoginHandler");
    auto& handler = logic.AddComponent<Login::LoginHandler>();
    handler.profileId = "manage";
    handler.isPinRequired = true;
    handler.loginCanvasGO = canvas;
    handler.profileCanvasGO = parentCanvas;
    handler.loginHeadTMP = heading;
    handler.loginMessageTMP = message;
    handler.loginInput = pin;
    handler.oldPinInput = oldPin;
    handler.newPinInput = newPin;
    handler.pinResetMessageText = result;
    handler.unlockButton = unlock;
    handler.unlockLabel = UiKit::LabelOf(unlock);
    handler.changePinButtonGO = change.object();
    handler.cancelButtonGO = cancel.object();
    handler.pinEnterAudioClip = Audio::AppClips::Get(Audio::AppClips::PinRight);
    handler.pinIncorrectAudioClip = Audio::AppClips::Get(Audio::AppClips::PinWrong);

    Engine::Ref<Login::LoginHandler> ref(handler);
    // Enter or the button submits; a tap elsewhere (the eye) only ends the typing.
    pin.onSubmit.Subscribe([ref](const std::string& text) {
        if (ref) ref->OnPinEntered(text);
    });
    W::OnClick(unlock, [ref, field = Engine::Ref<Engine::InputField>(pin)] {
        if (ref && field) ref->OnPinEntered(field->text());
    });
    W::OnClick(eye, [field = Engine::Ref<Engine::InputField>(pin), icon = Engine::Ref<Engine::Text>(eyeIcon)] {
        if (!field) return;
        field->SetMasked(!field->masked);
        if (icon) icon->text = field->masked ? kEyeShow : kEyeHide;
    });
    W::OnClick(resetButton, [ref] {
        if (ref) ref->ResetLoginPin();
    });
    W::OnClick(cancel, [ref] {
        if (ref) ref->CancelLogin();
    });
    return handler;
}

Object& BuildLockButton(Object& parent) {
    auto& button = MakeButton(parent, "LockButton", "", Theme::surface, Theme::ink);
    Round(*button.object().GetComponent<Engine::Image>(), Theme::tileRadius);
    button.object().rect.sizeDelta = {kLockButtonSize, kLockButtonSize};
    auto& icon = MakeText(button.object(), "Icon", Login::LockButton::kLockedIcon, 30);
    icon.font = Theme::emojiFont;
    Stretch(icon.object(), 0, 22, 0, 2);
    icon.raycastTarget = false;
    auto& word = MakeText(button.object(), "Label", "", 14, Engine::TextAnchor::MiddleCenter, Theme::ink);
    BottomStrip(word.object(), 22, 2);
    word.bold = true;
    word.raycastTarget = false;
    ShrinkToFit(word, 10);
    auto& lock = button.object().AddComponent<Login::LockButton>();
    lock.button = button;
    lock.icon = icon;
    lock.label = word;
    return button.object();
}

}  // namespace Larkspur::Scenes
