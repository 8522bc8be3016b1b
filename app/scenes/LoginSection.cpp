#include "app/scenes/LoginSection.h"

#include <algorithm>

#include "app/audio/AppClips.h"
#include "app/login/LockButton.h"
#include "app/login/LoginHandler.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
#include "app/widgets/CloseOnBack.h"
#include "app/widgets/PanelToggle.h"
#include "engine/core/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Overlay.h"

namespace Larkspur::Scenes {

using namespace UiKit;
using Engine::Object;
namespace W = SectionWidgets;

namespace {
// Shared by the login, old PIN and new PIN fields, so a PIN that can be saved can also be typed in
// full at login.
constexpr int kPinFieldLimit = 12;
// Above the chart list and the chart view, below the set-up guide and the information panel.
constexpr int kLoginSortingOrder = 50;

// Every PIN field comes from here and starts masked. The eye's first icon relies on that: it is
// built as kEyeShow without asking the field.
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
// Upright, one column from the padlock down, the form to change the PIN over the bottom button;
// on its side, the words on the left and what is typed and tapped on the right.
void ArrangeLogin(Object& panel, const Engine::LayoutRoom& room) {
    const float w = room.parent.x;
    const bool side = room.landscape();
    const float left = side ? -w / 4 : 0, right = side ? w / 4 : 0;
    const float column = std::min(side ? w / 2 - 16 : w - 16, 380.0f);
    auto place = [&](const char* name, float x, float y, Engine::Vector2 size, float anchorY = 1) {
        if (Object* o = panel.FindChild(name)) PlaceAt(*o, {0.5f, anchorY}, {x, y}, size);
    };
    if (side) {
        place("Heading", left, -16, {column, 45});
        place("Message", left, -64, {column, 45});
        place("ResetPanel", left, 8, {std::min(column, 345.0f), 218}, 0);
        place("Badge", right, -8, {56, 56});
        place("PinInput", right - 32, -72, {std::min(column - 64, 252.0f), 52});
        place("ShowPinButton", right + std::min(column - 64, 252.0f) / 2 + 4, -72, {52, 52});
        place("UnlockButton", right, -136, {std::min(column, 312.0f), 52});
        place("Hint", right, -194, {column, 30});
        place("CancelButton", right, -228, {std::min(column, 312.0f), 48});
        place("ChangePinButton", right, 8, {180, 48}, 0);
        return;
    }
    // Nearer the middle of a tall screen; on a short one (a small phone) the column closer
    // together and the bottom button lower, so that the form stays under the Unlock button.
    const float down = std::clamp((room.parent.y - 600) / 2, 0.0f, 160.0f);
    const bool short_ = room.parent.y < 640;
    const float up = short_ ? 24 : 0;  // taken from the gaps between the lines
    place("Badge", 0, -(short_ ? 12 : 24) - down, {64, 64});
    place("Heading", 0, -(short_ ? 80 : 96) - down, {column, 42});
    place("Message", 0, -(short_ ? 120 : 140) - down, {column, 45});
    place("PinInput", -32, -194 + up - down, {std::min(column - 64, 252.0f), 52});
    place("ShowPinButton", std::min(column - 64, 252.0f) / 2 + 4, -194 + up - down, {52, 52});
    place("UnlockButton", 0, -256 + up - down, {std::min(column, 312.0f), 52});
    place("Hint", 0, -314 + up - down, {column, 30});
    place("CancelButton", 0, -350 + up - down, {std::min(column, 312.0f), 48});
    place("ChangePinButton", 0, short_ ? 8 : 16, {180, 48}, 0);
    place("ResetPanel", 0, short_ ? 60 : 72, {std::min(column, 345.0f), 218}, 0);
}

}  // namespace

Login::LoginHandler& BuildLogin(Engine::Scene& scene, Object& parentCanvas) {
    Object& canvas = MakeCanvas(scene, "Login", kLoginSortingOrder);
    // Asked for by a locked control, the back key cancels it; the PIN the app starts with (or a
    // new one) it does not pass over.
    canvas.AddComponent<Utility::CloseOnBack>().closesOnlyByButton = true;
    // Nothing behind the login can be reached while it is shown.
    auto& overlay = canvas.AddComponent<Engine::Overlay>();
    Object& panel = MakePanel(canvas, "Panel", Theme::background);

    auto& badge = MakeTile(panel, "Badge", Theme::star, 0.5f);
    PlaceAt(badge.object(), {0.5f, 1}, {0, -75}, {75, 75});
    auto& lock = MakeText(badge.object(), "Icon", "\xF0\x9F\x94\x92", 42);  // a padlock
    lock.font = Theme::emojiFont;
    lock.object().rect.Fill();

    auto& heading = MakeHeading(panel, "Heading", Tr("Login"), Theme::titleSize);
    PlaceAt(heading.object(), {0.5f, 1}, {0, -150}, {360, 45});
    auto& message = MakeText(panel, "Message", "", Theme::bodySize, Engine::TextAnchor::MiddleCenter, Theme::ink);
    PlaceAt(message.object(), {0.5f, 1}, {0, -196}, {375, 45});
    // The PIN as dots, the eye that shows it, and the button that submits it (Enter does too).
    auto& pin = PinField(panel, "PinInput", Tr("PIN: 4+ letters or digits"));
    PlaceAt(pin.object(), {0.5f, 1}, {-32, -255}, {252, 52});
    auto& eye = MakeButton(panel, "ShowPinButton", "", Theme::surfaceAlt, Theme::ink);
    PlaceAt(eye.object(), {0.5f, 1}, {132, -255}, {52, 52});
    Round(*eye.object().GetComponent<Engine::Image>(), Theme::tileRadius);
    Name(eye.object(), Tr("Show the PIN"));
    auto& eyeIcon = MakeText(eye.object(), "Icon", kEyeShow, 26);
    eyeIcon.font = Theme::emojiFont;
    eyeIcon.object().rect.Fill();
    eyeIcon.raycastTarget = false;
    auto& unlock = MakeButton(panel, "UnlockButton", Tr("Unlock"), Theme::primary);
    PlaceAt(unlock.object(), {0.5f, 1}, {0, -321}, {312, 51});
    auto& hint = MakeText(panel, "Hint", Tr("Only grown-ups past this point!"), Theme::smallSize,
                          Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(hint.object(), {0.5f, 1}, {0, -370}, {360, 30});
    // Asked for by a locked control: the way back to the screen, still locked.
    auto& cancel = MakeButton(panel, "CancelButton", Tr("Cancel"), Theme::surfaceAlt, Theme::ink);
    PlaceAt(cancel.object(), {0.5f, 1}, {0, -548}, {416, 64});
    cancel.object().SetActive(false);
    // Asked over a screen, the back key (Escape) cancels as the button does.
    overlay.cancelButton = cancel;

    // The form that replaces the PIN, behind its own button.
    auto& change = MakeButton(panel, "ChangePinButton", Tr("Change pin"), Theme::secondary);
    PlaceAt(change.object(), {0.5f, 0}, {0, 45}, {180, 48});
    Object& resetPanel = panel.AddChild("ResetPanel");
    PlaceAt(resetPanel, {0.5f, 0}, {0, 94}, {345, 218});
    resetPanel.AddComponent<Engine::Image>().color = Theme::surface;
    Round(*resetPanel.GetComponent<Engine::Image>(), 0.08f);
    auto& resetTitle = MakeHeading(resetPanel, "Title", Tr("Change pin"));
    TopStrip(resetTitle.object(), 42, 6);
    auto& oldPin = PinField(resetPanel, "OldPinInput", Tr("Old pin"));
    PlaceAt(oldPin.object(), {0.5f, 1}, {0, -48}, {285, Theme::buttonHeight});
    auto& newPin = PinField(resetPanel, "NewPinInput", Tr("New pin (4 letters or digits)"));
    PlaceAt(newPin.object(), {0.5f, 1}, {0, -100}, {285, Theme::buttonHeight});
    auto& result = MakeText(resetPanel, "ResultText", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter,
                            Theme::inkSoft);
    PlaceAt(result.object(), {0.5f, 1}, {0, -150}, {315, 27});
    auto& resetButton = MakeButton(resetPanel, "ResetButton", Tr("Save new pin"), Theme::primary);
    PlaceAt(resetButton.object(), {0.5f, 0}, {0, 8}, {180, Theme::buttonHeight});
    auto& toggle = change.object().AddComponent<Utility::PanelToggle>();
    toggle.toPanel = resetPanel;
    toggle.basicToggle = true;
    resetPanel.SetActive(false);
    Arrange(panel, ArrangeLogin);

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
    auto& icon = MakeText(button.object(), "Icon", Login::LockButton::kLockedIcon, 22);
    icon.font = Theme::emojiFont;
    Stretch(icon.object(), 0, 21, 0, 1);
    icon.raycastTarget = false;
    auto& word = MakeText(button.object(), "Label", "", Theme::minTextSize, Engine::TextAnchor::MiddleCenter,
                          Theme::ink);
    BottomStrip(word.object(), 21, 0);
    word.bold = true;
    word.raycastTarget = false;
    ShrinkToFit(word, Theme::minTextSize);
    auto& lock = button.object().AddComponent<Login::LockButton>();
    lock.button = button;
    lock.icon = icon;
    lock.label = word;
    return button.object();
}

}  // namespace Larkspur::Scenes
