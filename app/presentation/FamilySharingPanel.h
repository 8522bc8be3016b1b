#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/locale/Translation.h"

namespace Engine {
class Button;
class InputField;
class Text;
}  // namespace Engine

namespace Larkspur::Sync {
class SyncService;
}

namespace Larkspur::Info {

// Settings → Family sharing: where the charts are shared (the server's address, the user, the
// app password, the folder), "Sync now", stopping, and the status line. The password is typed
// here and kept by the sync's account file; it is never shown again (the field says one is
// saved). The status line follows the sync as it starts and ends, and the "2 minutes ago" moves
// on while the panel is open. The first button says what it does: "Connect" while the home is
// not shared; once it is, "Save changes" as soon as a field differs from what is kept (a
// password typed counts), and nothing while none does ("Sync now" syncs).
class FamilySharingPanel : public Engine::Component {
public:
    static constexpr double kRefreshInterval = 15.0;
    // How far each of two buttons on a row stands from the middle.
    static constexpr float kButtonOffset = 81;
    static constexpr const char* kPasswordSaved = Engine::N_("Saved: type to change it");
    static constexpr const char* kPasswordEmpty = Engine::N_("App password");
    static constexpr const char* kConnectLabel = Engine::N_("Connect");
    static constexpr const char* kSaveChangesLabel = Engine::N_("Save changes");

    Engine::Ref<Engine::InputField> serverField;
    Engine::Ref<Engine::InputField> userField;
    Engine::Ref<Engine::InputField> passwordField;
    Engine::Ref<Engine::InputField> folderField;
    Engine::Ref<Engine::Text> passwordHint;  // the password field's placeholder
    Engine::Ref<Engine::Text> statusText;
    Engine::Ref<Engine::Button> connectButton;
    Engine::Ref<Engine::Button> syncNowButton;
    Engine::Ref<Engine::Button> stopButton;
    Engine::Ref<Engine::Button> closeButton;

    void OnEnable() override;
    void OnDisable() override;

    // "Connect" or "Save changes": keeps what the fields say and syncs; a problem is said on
    // the status line.
    void Connect();
    // Whether the fields say other than the account kept (any of them, when there is none).
    bool FieldsChanged() const;
    void SyncNow();
    void StopSharing();
    // Fills the fields from the account kept and the status line from the sync.
    void Refresh();

private:
    Sync::SyncService* Service() const;
    void ShowStatus();
    Engine::Routine KeepStatusCurrent();

    std::optional<std::string> problem_;  // what Connect refused, until the next change
    Engine::Subscription status_;
    std::vector<Engine::Subscription> edits_;  // each field's changes
};

}  // namespace Larkspur::Info
