/*
 * Shows the kept sharing account in editable fields and passes connect, sync and stop requests to
 * the SyncService found through the runtime. Refresh rewrites the fields and then the status line,
 * while ShowStatus touches only the buttons and the status line, so a timer or a status event can
 * call it without wiping what is being typed. A refusal from the service's Connect stays in
 * problem_ and hides the service's own status text until something resets it.
 */
#include "app/presentation/FamilySharingPanel.h"

#include "app/sync/SyncService.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Info {

Sync::SyncService* FamilySharingPanel::Service() const { return Sync::SyncService::Of(runtime()); }

void FamilySharingPanel::OnEnable() {
    // The handle check keeps a second enable from subscribing twice.
    if (Sync::SyncService* service = Service(); service && !statusHandle_) {
        subscribed_ = service;
        statusHandle_ = service->statusChanged.Subscribe(
            [this] {
                problem_.reset();
                ShowStatus();
            },
            this);
    }
    problem_.reset();
    Refresh();
    StartRoutine(KeepStatusCurrent());
}

void FamilySharingPanel::OnDisable() {
    // The kept pointer is followed only while the runtime still returns that same service; if the
    // service has gone or been replaced, the handle is just dropped.
    if (statusHandle_ && subscribed_ && Service() == subscribed_)
        subscribed_->statusChanged.Unsubscribe(*statusHandle_);
    statusHandle_.reset();
    subscribed_ = nullptr;
}

Engine::Routine FamilySharingPanel::KeepStatusCurrent() {
    for (;;) {
        // Waits before the first update, because OnEnable has already shown the status through
        // Refresh.
        co_await Engine::Seconds{kRefreshInterval};
        ShowStatus();
    }
}

void FamilySharingPanel::Refresh() {
    Sync::SyncService* service = Service();
    // Null when there is no service or no account, so the fields below fall back to empty text and
    // the default folder.
    const auto* account = service && service->account() ? &*service->account() : nullptr;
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

void FamilySharingPanel::ShowStatus() {
    Sync::SyncService* service = Service();
    const bool connected = service && service->account();
    // What cannot be used is not shown (a greyed button would be hard to read).
    if (connectButton) connectButton->object().SetActive(service != nullptr);
    if (syncNowButton) syncNowButton->object().SetActive(connected);
    if (stopButton) stopButton->object().SetActive(connected);
    // Alone on their rows, "Connect" and "Close" stand in the middle.
    if (connectButton) connectButton->object().rect.anchoredPosition.x = connected ? -kButtonOffset : 0;
    if (closeButton) closeButton->object().rect.anchoredPosition.x = connected ? kButtonOffset : 0;
    if (!statusText) return;
    // The timer does not clear problem_, so a refusal stays readable across the periodic updates.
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
    auto trimmed = [](const Engine::Ref<Engine::InputField>& field) {
        std::string s = field ? field->text() : std::string();
        const auto a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return std::string();
        // Length is last minus first plus one: "  home " has a = 2 and its last letter at 5,
        // giving 4 characters.
        return s.substr(a, s.find_last_not_of(" \t") - a + 1);
    };
    // Taken exactly as typed, since spaces may belong to a password.
    const std::string password = passwordField ? passwordField->text() : std::string();
    problem_ = service->Connect(trimmed(serverField), trimmed(userField), password, trimmed(folderField));
    // Returns without Refresh, which would replace the typed values with the kept account and
    // empty the password field.
    if (problem_) {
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

void FamilySharingPanel::StopSharing() {
    if (Sync::SyncService* service = Service()) service->StopSharing();
    problem_.reset();
    Refresh();
}

}  // namespace Larkspur::Info
