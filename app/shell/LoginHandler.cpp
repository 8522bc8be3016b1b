/*
 * Creates, checks and resets the PIN of one profile, and swaps the login canvas for the profile
 * canvas when an entry matches. HasPin decides whether an entry creates a PIN or is checked
 * against the existing one. The hash lives in loginPin and passes to and from the app's data
 * through LoadData and SaveData, which do nothing unless this handler's profile is the selected
 * one. OnStart therefore selects the profile, after finding out whether its record has a PIN.
 */
#include "app/shell/LoginHandler.h"

#include <algorithm>
#include <cctype>

#include "app/feedback/SoundManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/shell/PinHash.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Login {

using DataPersistence::DataPersistenceManager;
using Engine::Log;

namespace {
// The cast to unsigned char matters: std::tolower is undefined for a negative value, which a plain
// char can hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The text references are optional; one that is not set is skipped.
void SetText(const Engine::Ref<Engine::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

void Clear(const Engine::Ref<Engine::InputField>& field) {
    if (field) field->SetTextWithoutNotify("");
}
}  // namespace

void LoginHandler::OnStart() {
    auto& dpm = DataPersistenceManager::Instance;
    const DataPersistence::AppData* record = nullptr;
    // Declared outside the block because record points into it and is read after the block ends.
    DataPersistence::ProfileDictionary all;
    if (dpm) {
        all = dpm->GetAllProfilesAppData();
        record = all.Find(profileId);
    }
    // No manager, no record for the profile and an empty PIN all lead to the same state: the next
    // entry creates a PIN.
    if (!record || record->loginPin.empty()) {
        HasPin = false;
        SetText(loginHeadTMP, loginHeadCreateText);
    } else {
        HasPin = true;
        ShowLocked();
    }
    if (dpm) dpm->ChangeSelectedProfileId(profileId, true);
    // Where no PIN is required the login canvas is hidden from the start, though HasPin and the
    // texts have been set all the same.
    if (loginCanvasGO) loginCanvasGO->SetActive(isPinRequired);
}

void LoginHandler::ShowLocked() {
    SetText(loginHeadTMP, loginHeadText);
    SetText(loginMessageTMP, loginMessageEnterText);
}

bool LoginHandler::IsSelectedProfile() const {
    auto& dpm = DataPersistenceManager::Instance;
    return dpm && dpm->GetSelectedprofileID() == profileId;
}

void LoginHandler::LoadData(DataPersistence::AppData& data) {
    if (!IsSelectedProfile()) return;
    Log::Info("Profile ID matches ID on DataPersistentManager. loading data");
    loginPin = data.loginPin;
}

// A PIN already hashed passes through unchanged, since hashing it again would leave a value no
// entry matches. An empty one stays empty, which OnStart reads as no PIN.
void LoginHandler::SaveData(DataPersistence::AppData& data) {
    if (!IsSelectedProfile()) return;
    Log::Info("Profile ID matches ID on DataPersistentManager. Saving data");
    // A PIN an older version kept in the clear is hashed now; the clear text never reaches the file again.
    if (!loginPin.empty() && !PinHash::IsHashed(loginPin)) loginPin = PinHash::Hash(loginPin);
    data.loginPin = loginPin;
}

// A missing clip or sound manager only means silence; the login goes on.
void LoginHandler::PlayClip(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (clip && Audio::SoundManager::Instance) Audio::SoundManager::Instance->PlayAudioClip(clip);
}

void LoginHandler::OnPinEntered(const std::string& pin) {
    // Decided before either runs: creating a PIN must not log in with the same entry.
    if (HasPin) EnterLoginPin(pin);
    else SetLoginPin(pin);
}

void LoginHandler::SetLoginPin(const std::string& pin) {
    // An entry that is too short is ignored without a message, and what was typed stays in the
    // field.
    if (HasPin || pin.size() < kMinPinLength) return;
    // Lowercased here as in EnterLoginPin, so a PIN created as "AbCd" is matched by "abcd". Both
    // sides have to change together.
    loginPin = PinHash::Hash(Lower(pin));
    Log::Info("Login pin set");
    Clear(loginInput);
    SetText(loginHeadTMP, loginHeadText);
    // loginPin must hold the new hash by now, since SaveData copies it into the record.
    if (isPinRequired && DataPersistenceManager::Instance) DataPersistenceManager::Instance->SaveApp();
    HasPin = true;
}

void LoginHandler::EnterLoginPin(const std::string& pin) {
    if (!HasPin || pin.size() < kMinPinLength) return;
    const std::string entry = Lower(pin);
    Log::Info("Login pin entered");
    // Loading comes before the comparison, so the entry is checked against loginPin as the load
    // leaves it.
    if (DataPersistenceManager::Instance) DataPersistenceManager::Instance->LoadApp();
    if (PinHash::Matches(loginPin, entry)) {
        PlayClip(pinEnterAudioClip);
        Log::Info("Entered pin correct!");
        if (loginCanvasGO) loginCanvasGO->SetActive(false);
        if (profileCanvasGO) profileCanvasGO->SetActive(true);
    } else {
        PlayClip(pinIncorrectAudioClip);
        Log::Info("Entered pin incorrect. Please try again");
        Clear(loginInput);
        SetText(loginMessageTMP, loginMessageFailedText);
    }
}

// Changes the PIN, or creates the first one when none exists. A missing input field counts as an
// empty text.
void LoginHandler::ResetLoginPin() {
    if (DataPersistenceManager::Instance) DataPersistenceManager::Instance->LoadApp();
    const std::string oldPin = oldPinInput ? oldPinInput->text() : std::string();
    const std::string newPin = newPinInput ? newPinInput->text() : std::string();
    // The old PIN is checked exactly as typed; with no PIN yet, an empty old PIN is right.
    const bool oldMatches = loginPin.empty() ? oldPin.empty() : PinHash::Matches(loginPin, oldPin);
    // The new PIN must have exactly kResetPinLength characters, whereas SetLoginPin asks for a
    // minimum. A wrong old PIN and a wrong length give the same message, and neither changes
    // loginPin.
    if (oldMatches && newPin.size() == kResetPinLength) {
        PlayClip(pinEnterAudioClip);
        loginPin = PinHash::Hash(Lower(newPin));
        if (DataPersistenceManager::Instance) DataPersistenceManager::Instance->SaveApp();
        SetText(pinResetMessageText, pinResetSuccessfulText);
        // A PIN exists now: the entry field logs in from here on instead of creating another.
        if (!HasPin) {
            HasPin = true;
            ShowLocked();
        }
    } else {
        PlayClip(pinIncorrectAudioClip);
        SetText(pinResetMessageText, pinResetFailedText);
    }
    // Both fields are emptied whether the change succeeded or not, so another try starts from
    // blank fields.
    Clear(oldPinInput);
    Clear(newPinInput);
}

}  // namespace Larkspur::Login
