#pragma once
#include <memory>
#include <string>

#include "app/persistence/IDataPersistence.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/locale/Translation.h"

namespace Engine {
class AudioClip;
class Button;
class InputField;
class Object;
class Text;
}  // namespace Engine

namespace Larkspur::Login {

// The login canvas over the parent's area: asks for a new PIN on the first start, for the PIN
// afterwards, and replaces it on being given the old one. The PIN lives in loginPin of the
// profile's record as a salted hash (see PinHash); only that field is read and written.
class LoginHandler : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    // Set in the scene.
    std::string profileId;
    bool isPinRequired = false;
    Engine::Ref<Engine::Object> loginCanvasGO;
    Engine::Ref<Engine::Object> profileCanvasGO;
    Engine::Ref<Engine::Text> loginHeadTMP;
    Engine::Ref<Engine::Text> loginMessageTMP;
    Engine::Ref<Engine::InputField> loginInput;
    Engine::Ref<Engine::InputField> oldPinInput;
    Engine::Ref<Engine::InputField> newPinInput;
    Engine::Ref<Engine::Text> pinResetMessageText;
    // The button that submits the entry beside Enter, and its label (Engine::Tr("Next") while creating).
    Engine::Ref<Engine::Button> unlockButton;
    Engine::Ref<Engine::Text> unlockLabel;
    // Offered only once there is a PIN to change.
    Engine::Ref<Engine::Object> changePinButtonGO;
    // Shown while the panel was asked for over a screen (by a locked control): closes it, still locked.
    Engine::Ref<Engine::Object> cancelButtonGO;
    std::shared_ptr<Engine::AudioClip> pinEnterAudioClip;
    std::shared_ptr<Engine::AudioClip> pinIncorrectAudioClip;

    std::string loginHeadText = Engine::Tr("Login");
    std::string loginHeadCreateText = Engine::Tr("Create login pin");
    std::string loginMessageEnterText = Engine::Tr("Please enter pin");
    std::string loginMessageFailedText = Engine::Tr("Incorrect pin, Please try again!");
    std::string pinResetSuccessfulText = Engine::Tr("Pin successfully reset!");
    std::string pinResetFailedText = Engine::Tr("Old pin is incorrect. Try again");
    std::string loginMessageRepeatText = Engine::Tr("Enter your new PIN again to unlock");
    std::string pinTooShortText = Engine::Tr("At least 4 letters or digits");
    // {0}: the time left, as 0:30 or 14:59.
    std::string pinWaitText = Engine::Tr("Too many wrong tries. Try again in {0}");
    std::string unlockText = Engine::Tr("Unlock");
    std::string unlockCreateText = Engine::Tr("Next");

    // State.
    bool HasPin = false;
    // The PIN's hash as held in memory, copied from and to the record; a PIN stored in the
    // clear by an older version stays as read until the next save hashes it.
    std::string loginPin;

    void OnStart() override;
    void OnDisable() override;

    // A locked control asks for the PIN: the panel comes up over the screen, with a way back.
    void AskForPin();
    // The panel closed without the PIN: the control that asked does nothing.
    void CancelLogin();
    bool isAsked() const { return asked_; }

    // Wrong PINs in a row (the login's and the change form's old PIN) slow the entry down: from
    // the fifth on, each waits twice as long as the one before, from 30 seconds up to 15
    // minutes. The count and the end of the wait are kept in the settings store, so a restart
    // does not clear them; the right PIN does.
    static constexpr int kTriesBeforeWait = 5;
    static constexpr int kFirstWaitSeconds = 30;
    static constexpr int kLongestWaitSeconds = 15 * 60;
    static constexpr const char* kFailedTriesKey = "pin_failed_tries";
    static constexpr const char* kWaitUntilKey = "pin_wait_until";
    // The wait after this many wrong PINs in a row, in seconds (0 below kTriesBeforeWait).
    static int WaitAfter(int failedTries);
    // Seconds until a PIN may be tried again; 0 when it may.
    int SecondsToWait() const;

    // The entry field's end of edit: creates the PIN while there is none, logs in otherwise.
    void OnPinEntered(const std::string& pin);
    void SetLoginPin(const std::string& pin);
    void EnterLoginPin(const std::string& pin);
    void ResetLoginPin();

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    DataPersistence::RecordScope Concerns() const override {
        return DataPersistence::RecordScope::OneProfile(profileId);
    }
    const std::string& GetProfileId() const { return profileId; }

    static constexpr std::size_t kMinPinLength = 4;
    static constexpr std::size_t kResetPinLength = 4;

private:
    // Writes the PIN held into the manage record, whichever profile is selected.
    void SavePin();
    void PlayClip(const std::shared_ptr<Engine::AudioClip>& clip);
    void ShowLocked();
    void ShowEntryLabel();
    void ShowChangePin();
    // Counts a wrong PIN; from the fifth in a row the entry waits.
    void CountWrongPin();
    void ClearWrongPins();
    // Starts (or resumes after a restart) the wait that ends at waitEndsAt_.
    void StartWait(double seconds);
    Engine::Routine WaitOut();
    void SetEntryInteractable(bool on);
    std::string WaitMessage() const;

    void ShowCancel();
    void CountDown();

    bool asked_ = false;
    int failedTries_ = 0;
    double waitEndsAt_ = 0;  // on the frame clock
    bool waiting_ = false;
    bool countingDown_ = false;
};

}  // namespace Larkspur::Login
