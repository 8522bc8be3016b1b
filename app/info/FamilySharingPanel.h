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
class Object;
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
//
// When the last sync refused the server's certificate (a home server's own, or one changed
// since it was trusted), the panel asks about it in place of the user, password and folder: what
// happened in plain words, the certificate's SHA-256 fingerprint for the parent to compare with
// the server's, and "Trust this certificate". Changing the server's address puts the fields back.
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
    // The certificate's question, and what it stands in place of.
    Engine::Ref<Engine::Object> certificateQuestion;
    Engine::Ref<Engine::Text> certificateText;
    Engine::Ref<Engine::Text> fingerprintText;
    Engine::Ref<Engine::Button> trustButton;
    std::vector<Engine::Ref<Engine::Object>> accountRows;  // the user's, password's and folder's labels and fields

    static constexpr const char* kTrustLabel = Engine::N_("Trust this certificate");
    static constexpr const char* kCompareRefused = Engine::N_(
        "If this is the family's own server, trust its certificate only if its SHA-256 fingerprint is this one:");
    static constexpr const char* kCompareChanged = Engine::N_(
        "Trust the new one only if the server's certificate was changed on purpose. Its SHA-256 fingerprint:");
    // A fingerprint in four lines of eight bytes, to compare line by line.
    static std::string FingerprintLines(const std::string& fingerprint);

    void OnEnable() override;
    void OnDisable() override;

    // "Connect" or "Save changes": keeps what the fields say and syncs; a problem is said on
    // the status line.
    void Connect();
    // Whether the fields say other than the account kept (any of them, when there is none).
    bool FieldsChanged() const;
    void SyncNow();
    void StopSharing();
    // Trusts the certificate the panel asks about, and syncs.
    void TrustCertificate();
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
