#include "app/login/LoginHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "app/audio/SoundManager.h"
#include "app/login/ParentLock.h"
#include "app/login/PinHash.h"
#include "app/persistence/DataPersistenceManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/device/LocalDateTime.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Login {

using DataPersistence::DataPersistenceManager;
using Engine::Log;
using Engine::Settings;

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void SetText(const Engine::Ref<Engine::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

void Clear(const Engine::Ref<Engine::InputField>& field) {
    if (field) field->SetTextWithoutNotify("");
}
}  // namespace

void LoginHandler::OnStart() {
    auto& dpm = DataPersistenceManager::Instance;
    // The scene's one listing of the profiles: read here, never changed.
    const DataPersistence::AppData* record = dpm ? dpm->SceneProfiles().Find(profileId) : nullptr;
    if (!record || record->loginPin.empty()) {
        HasPin = false;
        SetText(loginHeadTMP, loginHeadCreateText);
    } else {
        HasPin = true;
        ShowLocked();
    }
    ShowEntryLabel();
    ShowChangePin();
    if (dpm) dpm->ChangeSelectedProfileId(profileId, true);
    // With the parent's lock the panel comes up by itself only while there is no PIN yet (the
    // first start, where the parent makes one); afterwards a locked control asks for it.
    ParentLock* lock = ParentLock::Of(runtime());
    if (lock)
        lock->askForPin = [ref = Engine::Ref<LoginHandler>(*this)] {
            if (ref) ref->AskForPin();
        };
    if (loginCanvasGO) loginCanvasGO->SetActive(isPinRequired && (!lock || !HasPin));
    ShowCancel();

    // A wait begun before a restart goes on for what is left of it. A wall clock set back
    // cannot stretch it past the longest wait.
    failedTries_ = std::max(0, Settings::GetInt(kFailedTriesKey, 0));
    if (HasPin) {
        if (auto until = Engine::LocalDateTime::ParseMoment(Settings::GetString(kWaitUntilKey))) {
            const std::int64_t left = until->seconds() - Engine::LocalDateTime::Now().seconds();
            if (left > 0) StartWait(static_cast<double>(std::min<std::int64_t>(left, kLongestWaitSeconds)));
        }
    }
}

void LoginHandler::ShowLocked() {
    SetText(loginHeadTMP, loginHeadText);
    SetText(loginMessageTMP, loginMessageEnterText);
}

void LoginHandler::ShowEntryLabel() { SetText(unlockLabel, HasPin ? unlockText : unlockCreateText); }

void LoginHandler::ShowChangePin() {
    if (changePinButtonGO) changePinButtonGO->SetActive(HasPin);
}

void LoginHandler::ShowCancel() {
    if (cancelButtonGO) cancelButtonGO->SetActive(asked_);
}

void LoginHandler::AskForPin() {
    asked_ = true;
    ShowCancel();
    Clear(loginInput);
    if (HasPin && !waiting_) ShowLocked();
    if (loginCanvasGO) loginCanvasGO->SetActive(true);
    CountDown();
}

void LoginHandler::CancelLogin() {
    asked_ = false;
    Clear(loginInput);
    if (loginCanvasGO) loginCanvasGO->SetActive(false);
    ShowCancel();
    if (ParentLock* lock = ParentLock::Of(runtime())) lock->Cancel();
}

int LoginHandler::WaitAfter(int failedTries) {
    if (failedTries < kTriesBeforeWait) return 0;
    const int doublings = failedTries - kTriesBeforeWait;
    // 30 s doubled reaches the cap at the sixth doubling; no shift past it.
    if (doublings >= 5) return kLongestWaitSeconds;
    return std::min(kFirstWaitSeconds << doublings, kLongestWaitSeconds);
}

int LoginHandler::SecondsToWait() const {
    if (!waiting_) return 0;
    const double left = waitEndsAt_ - runtime().time().time;
    return left > 0 ? static_cast<int>(std::ceil(left - 1e-9)) : 0;
}

std::string LoginHandler::WaitMessage() const {
    const int left = SecondsToWait();
    return fmt::format(fmt::runtime(pinWaitText), fmt::format("{}:{:02}", left / 60, left % 60));
}

void LoginHandler::SetEntryInteractable(bool on) {
    if (loginInput) loginInput->interactable = on;
    if (unlockButton) unlockButton->interactable = on;
}

void LoginHandler::CountWrongPin() {
    ++failedTries_;
    Settings::SetInt(kFailedTriesKey, failedTries_);
    const int wait = WaitAfter(failedTries_);
    if (wait > 0) {
        // As a moment, not a reading of the local clock: a restart in another zone keeps the wait.
        Settings::SetString(kWaitUntilKey, Engine::LocalDateTime::Now().AddSeconds(wait).ToUtcString());
        Log::Info(fmt::format("{} wrong pins in a row: the next try waits {} seconds", failedTries_, wait));
    }
    // Written at once: a restart must not wipe the count.
    Settings::Save();
    if (wait > 0) StartWait(wait);
}

void LoginHandler::ClearWrongPins() {
    waiting_ = false;
    if (failedTries_ == 0 && !Settings::HasKey(kFailedTriesKey) && !Settings::HasKey(kWaitUntilKey)) return;
    failedTries_ = 0;
    Settings::DeleteKey(kFailedTriesKey);
    Settings::DeleteKey(kWaitUntilKey);
    Settings::Save();
}

void LoginHandler::StartWait(double seconds) {
    waitEndsAt_ = runtime().time().time + seconds;
    waiting_ = true;
    SetEntryInteractable(false);
    SetText(loginMessageTMP, WaitMessage());
    CountDown();
}

void LoginHandler::CountDown() {
    // The count-down runs while the panel is shown; hidden, it takes up the clock where it is
    // once the panel is shown again.
    if (countingDown_ || !waiting_ || !object().activeInHierarchy()) return;
    countingDown_ = true;
    StartRoutine(WaitOut());
}

void LoginHandler::OnDisable() { countingDown_ = false; }

Engine::Routine LoginHandler::WaitOut() {
    // The count-down moves once a second, on the second.
    while (SecondsToWait() > 0) {
        SetText(loginMessageTMP, WaitMessage());
        const double left = waitEndsAt_ - runtime().time().time;
        const double toNextSecond = left - std::floor(left - 1e-9);
        co_await Engine::Seconds{std::max(toNextSecond, 0.01)};
    }
    waiting_ = false;
    countingDown_ = false;
    SetEntryInteractable(true);
    SetText(loginMessageTMP, loginMessageEnterText);
}

void LoginHandler::LoadData(DataPersistence::AppData& data) {
    Log::Info("Profile ID matches ID on DataPersistentManager. loading data");
    loginPin = data.loginPin;
}

void LoginHandler::SaveData(DataPersistence::AppData& data) {
    Log::Info("Profile ID matches ID on DataPersistentManager. Saving data");
    // A PIN an older version kept in the clear is hashed now; the clear text never reaches the file again.
    if (!loginPin.empty() && !PinHash::IsHashed(loginPin)) loginPin = PinHash::Hash(loginPin);
    data.loginPin = loginPin;
}

void LoginHandler::SavePin() {
    auto* manager = DataPersistenceManager::Instance.get();
    if (!manager) return;
    manager->EditRecord(profileId, [this](DataPersistence::AppData& data) { data.loginPin = loginPin; });
}

void LoginHandler::PlayClip(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (clip && Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayAudioClip(clip);
}

void LoginHandler::OnPinEntered(const std::string& pin) {
    // Decided before either runs: creating a PIN must not log in with the same entry.
    if (HasPin) EnterLoginPin(pin);
    else SetLoginPin(pin);
}

void LoginHandler::SetLoginPin(const std::string& pin) {
    if (HasPin) return;
    if (pin.size() < kMinPinLength) {
        SetText(loginMessageTMP, pinTooShortText);
        return;
    }
    loginPin = PinHash::Hash(Lower(pin));
    Log::Info("Login pin set");
    Clear(loginInput);
    SetText(loginHeadTMP, loginHeadText);
    // The canvas stays: the parent types the new PIN once more to go on.
    SetText(loginMessageTMP, loginMessageRepeatText);
    if (isPinRequired) SavePin();
    HasPin = true;
    ShowEntryLabel();
    ShowChangePin();
}

void LoginHandler::EnterLoginPin(const std::string& pin) {
    if (!HasPin) return;
    if (SecondsToWait() > 0) {
        // Refused without a try counted: the field is closed until the wait is over.
        Clear(loginInput);
        SetText(loginMessageTMP, WaitMessage());
        return;
    }
    if (pin.size() < kMinPinLength) {
        SetText(loginMessageTMP, pinTooShortText);
        return;
    }
    const std::string entry = Lower(pin);
    Log::Info("Login pin entered");
    if (DataPersistenceManager::Instance) DataPersistenceManager::Instance->LoadApp();
    if (PinHash::Matches(loginPin, entry)) {
        PlayClip(pinEnterAudioClip);
        Log::Info("Entered pin correct!");
        ClearWrongPins();
        Clear(loginInput);
        if (loginCanvasGO) loginCanvasGO->SetActive(false);
        // Asked for over a screen, the panel goes back to that screen, now unlocked; at the
        // start it opens the chart list.
        if (profileCanvasGO && !asked_) profileCanvasGO->SetActive(true);
        asked_ = false;
        ShowCancel();
        if (ParentLock* lock = ParentLock::Of(runtime())) lock->Unlock();
    } else {
        PlayClip(pinIncorrectAudioClip);
        Log::Info("Entered pin incorrect. Please try again");
        Clear(loginInput);
        SetText(loginMessageTMP, loginMessageFailedText);
        CountWrongPin();
    }
}

void LoginHandler::ResetLoginPin() {
    if (SecondsToWait() > 0) {
        SetText(pinResetMessageText, WaitMessage());
        Clear(oldPinInput);
        Clear(newPinInput);
        return;
    }
    if (DataPersistenceManager::Instance) DataPersistenceManager::Instance->LoadApp();
    const std::string oldPin = oldPinInput ? oldPinInput->text() : std::string();
    const std::string newPin = newPinInput ? newPinInput->text() : std::string();
    // The old PIN is taken the way the login takes a PIN, in lower case; with no PIN yet, an
    // empty old PIN is right.
    const bool oldMatches = loginPin.empty() ? oldPin.empty() : PinHash::Matches(loginPin, Lower(oldPin));
    if (oldMatches && newPin.size() == kResetPinLength) {
        PlayClip(pinEnterAudioClip);
        loginPin = PinHash::Hash(Lower(newPin));
        SavePin();
        SetText(pinResetMessageText, pinResetSuccessfulText);
        ClearWrongPins();
        // A PIN exists now: the entry field logs in from here on instead of creating another.
        if (!HasPin) {
            HasPin = true;
            ShowLocked();
            ShowEntryLabel();
            ShowChangePin();
        }
    } else {
        PlayClip(pinIncorrectAudioClip);
        SetText(pinResetMessageText, pinResetFailedText);
        // A wrong old PIN is a wrong PIN like any other; a right one with a bad new PIN is not.
        if (!loginPin.empty() && !oldMatches) CountWrongPin();
        else if (oldMatches && !loginPin.empty()) ClearWrongPins();
    }
    Clear(oldPinInput);
    Clear(newPinInput);
}

}  // namespace Larkspur::Login
