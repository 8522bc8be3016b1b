#include "app/scenes/LoginSection.h"

#include "app/feedback/AppClips.h"
#include "app/scenes/SectionWidgets.h"
#include "app/scenes/UiKit.h"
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
    return field;
}
}  // namespace

Login::LoginHandler& BuildLogin(Engine::Scene& scene, Object& parentCanvas) {
    Object& canvas = MakeCanvas(scene, "Login", kLoginSortingOrder);
    Object& panel = MakePanel(canvas, "Panel", Theme::background);

    auto& badge = MakeTile(panel, "Badge", Theme::star, 0.5f);
    PlaceAt(badge.object(), {0.5f, 1}, {0, -120}, {120, 120});
    auto& lock = MakeText(badge.object(), "Icon", "\xF0\x9F\x94\x92", 64);  // a padlock
    lock.font = Theme::emojiFont;
    lock.object().rect.Fill();

    auto& heading = MakeHeading(panel, "Heading", "Login", Theme::titleSize);
    PlaceAt(heading.object(), {0.5f, 1}, {0, -280}, {480, 60});
    auto& message = MakeText(panel, "Message", "", Theme::bodySize, Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(message.object(), {0.5f, 1}, {0, -340}, {480, 50});
    auto& pin = PinField(panel, "PinInput", "PIN (4 or more letters or digits)");
    PlaceAt(pin.object(), {0.5f, 1}, {0, -420}, {400, 70});
    auto& hint = MakeText(panel, "Hint", "Only grown-ups past this point!", Theme::smallSize,
                          Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(hint.object(), {0.5f, 1}, {0, -490}, {480, 40});

    // The form that replaces the PIN, behind its own button.
    auto& change = MakeButton(panel, "ChangePinButton", "Change pin", Theme::secondary);
    PlaceAt(change.object(), {0.5f, 0}, {0, 60}, {240, 64});
    Object& resetPanel = panel.AddChild("ResetPanel");
    PlaceAt(resetPanel, {0.5f, 0}, {0, 140}, {460, 300});
    resetPanel.AddComponent<Engine::Image>().color = Theme::surface;
    Round(*resetPanel.GetComponent<Engine::Image>(), 0.08f);
    auto& resetTitle = MakeHeading(resetPanel, "Title", "Change pin");
    TopStrip(resetTitle.object(), 56, 8);
    auto& oldPin = PinField(resetPanel, "OldPinInput", "Old pin");
    PlaceAt(oldPin.object(), {0.5f, 1}, {0, -70}, {380, 56});
    auto& newPin = PinField(resetPanel, "NewPinInput", "New pin (4 letters or digits)");
    PlaceAt(newPin.object(), {0.5f, 1}, {0, -136}, {380, 56});
    auto& result = MakeText(resetPanel, "ResultText", "", Theme::smallSize, Engine::TextAnchor::MiddleCenter, Theme::inkSoft);
    PlaceAt(result.object(), {0.5f, 1}, {0, -196}, {420, 36});
    auto& resetButton = MakeButton(resetPanel, "ResetButton", "Save new pin", Theme::primary);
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
    handler.pinEnterAudioClip = Audio::AppClips::Get(Audio::AppClips::PinRight);
    handler.pinIncorrectAudioClip = Audio::AppClips::Get(Audio::AppClips::PinWrong);

    Engine::Ref<Login::LoginHandler> ref(handler);
    pin.onEndEdit.Subscribe([ref](const std::string& text) {
        if (ref) ref->OnPinEntered(text);
    });
    W::OnClick(resetButton, [ref] {
        if (ref) ref->ResetLoginPin();
    });
    return handler;
}

}  // namespace Larkspur::Scenes
