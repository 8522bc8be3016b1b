/*
 * Connects the sharing form to the sync service. Refresh copies the kept account into the fields,
 * while ShowStatus only derives buttons, certificate question and status line from the service and
 * the fields, so it can run at each keystroke, timer tick or sync change without touching what is
 * typed. The actions call the service, settle problem_, and then redraw through one of these two.
 */
#include "app/info/FamilySharingPanel.h"

#include "app/sync/SyncEngine.h"
#include "app/sync/SyncService.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Info {

// Looked up at each use and may be null; the callers handle a runtime without a sync service.
Sync::SyncService* FamilySharingPanel::Service() const { return Sync::SyncService::Of(runtime()); }

namespace {
// Strips spaces and tabs from both ends; an unset or blank field gives an empty string. For a tab,
// "ann" and a space, a is 1 and the last kept index is 3, so 3 characters are taken.
std::string Trimmed(const Engine::Ref<Engine::InputField>& field) {
    std::string s = field ? field->text() : std::string();
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
}  // namespace

void FamilySharingPanel::OnEnable() {
    // The test of status_ keeps a second enable from subscribing twice.
    if (Sync::SyncService* service = Service(); service && !status_) {
        status_ = service->statusChanged.SubscribeScoped([this] {
            // News from the sync replaces an old refusal, which would otherwise keep covering the
            // status line.
            problem_.reset();
            ShowStatus();
        });
    }
    // Old subscriptions go first, so each field calls ShowStatus once per edit.
    edits_.clear();
    for (const auto* field : {&serverField, &userField, &passwordField, &folderField})
        if (Engine::InputField* input = field->get())
            edits_.push_back(input->onValueChanged.SubscribeScoped([this](const std::string&) { ShowStatus(); }));
    problem_.reset();
    Refresh();
    // Keeps relative times on the status line moving even when the sync raises no event.
    StartRoutine(KeepStatusCurrent());
}

void FamilySharingPanel::OnDisable() {
    status_.Reset();
    edits_.clear();
}

Engine::Routine FamilySharingPanel::KeepStatusCurrent() {
    for (;;) {
        co_await Engine::Seconds{kRefreshInterval};
        // ShowStatus and not Refresh, which would overwrite whatever is half typed in the fields.
        ShowStatus();
    }
}

void FamilySharingPanel::Refresh() {
    Sync::SyncService* service = Service();
    const auto* account = service && service->account() ? &*service->account() : nullptr;
    // Set without notifying, or the edit handlers would run ShowStatus while only some fields are
    // filled; it runs once at the end instead.
    if (serverField) serverField->SetTextWithoutNotify(account ? account->server : std::string());
    if (userField) userField->SetTextWithoutNotify(account ? account->user : std::string());
    if (folderField)
        folderField->SetTextWithoutNotify(account ? account->folder : std::string(Sync::SyncAccount::kDefaultFolder));
    // Never shown again: the field only says that one is kept.
    if (passwordField) passwordField->SetTextWithoutNotify({});
    if (passwordHint)
        passwordHint->text = Engine::Tr(service && service->HasPassword() ? kPasswordSaved : kPasswordEmpty);
    ShowStatus();
}

// Decides between "Save changes" and no button, and whether the certificate question may show. The
// password field is emptied by Refresh, so any text in it is new. The folder is normalised before
// comparing, so a different spelling of the kept folder does not count as a change.
bool FamilySharingPanel::FieldsChanged() const {
    Sync::SyncService* service = Service();
    if (!service || !service->account()) return true;
    const Sync::SyncAccount& kept = *service->account();
    return Trimmed(serverField) != kept.server || Trimmed(userField) != kept.user ||
           (passwordField && !passwordField->text().empty()) ||
           Sync::SyncAccount::NormalFolder(Trimmed(folderField)) != kept.folder;
}

void FamilySharingPanel::ShowStatus() {
    Sync::SyncService* service = Service();
    const bool connected = service && service->account();
    // What cannot be used is not shown (a greyed button would be hard to read): shared, with
    // nothing changed, connecting again would only sync, which "Sync now" does.
    const bool connect = service != nullptr && (!connected || FieldsChanged());
    if (connectButton) {
        connectButton->object().SetActive(connect);
        if (auto* label = connectButton->object().GetComponentInChildren<Engine::Text>())
            label->text = Engine::Tr(connected ? kSaveChangesLabel : kConnectLabel);
    }
    if (syncNowButton) syncNowButton->object().SetActive(connected);
    if (stopButton) stopButton->object().SetActive(connected);
    // Alone on their rows, a button stands in the middle.
    if (connectButton) connectButton->object().rect.anchoredPosition.x = connected ? -kButtonOffset : 0;
    // Shared and unedited, "Sync now" is alone at 0; after an edit the first button appears at -81
    // and this one moves to 81.
    if (syncNowButton) syncNowButton->object().rect.anchoredPosition.x = connect ? kButtonOffset : 0;
    if (closeButton) closeButton->object().rect.anchoredPosition.x = connected ? kButtonOffset : 0;
    // The certificate's question, while the address is the one its sync was refused at.
    const std::optional<std::string> refused = service ? service->RefusedCertificate() : std::nullopt;
    // FieldsChanged is true without an account, so a question implies both a service and an
    // account, and the block below can use service unchecked.
    const bool question = refused && !FieldsChanged();
    if (certificateQuestion) certificateQuestion->SetActive(question);
    for (const auto& row : accountRows)
        if (row) row->SetActive(!question);
    // Must follow the general button rules above, as it overrides them: while the question stands,
    // neither connecting nor syncing is offered, but stopping still is.
    if (question) {
        if (connectButton) connectButton->object().SetActive(false);
        if (syncNowButton) syncNowButton->object().SetActive(false);
        // A certificate that differs from the one trusted before gets the stricter wording;
        // without a report the plain refusal text is used.
        const bool changed = service->lastReport() && service->lastReport()->certificateChanged;
        if (certificateText)
            certificateText->text = service->StatusText() + "\n" +
                                    Engine::Tr(changed ? kCompareChanged : kCompareRefused);
        if (fingerprintText) fingerprintText->text = FingerprintLines(*refused);
    }
    if (trustButton) trustButton->object().SetActive(question);
    if (!statusText) return;
    statusText->object().SetActive(!question);
    // A refusal from Connect takes precedence over the service's own status until problem_ is
    // reset.
    if (problem_) statusText->text = *problem_;
    else
        statusText->text =
            service
                ? service->StatusText()
                : Engine::Tr("Sharing needs the app installed on the computer; this version cannot reach a server.");
}

void FamilySharingPanel::Connect() {
    Sync::SyncService* service = Service();
    if (!service) return;
    // Passed on exactly as typed, unlike the other fields, since a blank may belong to a password.
    const std::string password = passwordField ? passwordField->text() : std::string();
    // Holds a message on refusal and nothing on success. It is assigned after the call returns, so
    // a statusChanged raised during Connect cannot wipe the new message.
    problem_ = service->Connect(Trimmed(serverField), Trimmed(userField), password, Trimmed(folderField));
    if (problem_) {
        // Leaves the fields alone so that the entry can be corrected; only success goes on to
        // Refresh, which also empties the password field.
        ShowStatus();
        return;
    }
    Refresh();
}

void FamilySharingPanel::SyncNow() {
    if (Sync::SyncService* service = Service()) service->SyncNow();
    problem_.reset();
    ShowStatus();
}

std::string FamilySharingPanel::FingerprintLines(const std::string& fingerprint) {
    std::string out;
    // Each step covers 24 characters but copies 23, dropping the separator at the line's end. 32
    // bytes written as colon-separated pairs make 95 characters: lines start at 0, 24, 48 and 72,
    // and the last ends exactly at 95.
    for (std::size_t i = 0; i < fingerprint.size(); i += 24) {
        if (!out.empty()) out += '\n';
        out += fingerprint.substr(i, 23);
    }
    return out;
}

void FamilySharingPanel::TrustCertificate() {
    Sync::SyncService* service = Service();
    if (!service) return;
    // The refusal is read again at the press; if it has gone by then, nothing is trusted and only
    // the display is brought up to date.
    if (const auto refused = service->RefusedCertificate()) service->TrustCertificate(*refused);
    problem_.reset();
    ShowStatus();
}

void FamilySharingPanel::StopSharing() {
    if (Sync::SyncService* service = Service()) service->StopSharing();
    problem_.reset();
    // The fields must follow the account too: with none kept, server and user become empty and the
    // folder returns to its default.
    Refresh();
}

}  // namespace Larkspur::Info
