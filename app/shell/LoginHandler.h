#pragma once
#include <memory>
#include <string>

#include "app/persistence/IDataPersistence.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {
class AudioClip;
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
    std::shared_ptr<Engine::AudioClip> pinEnterAudioClip;
    std::shared_ptr<Engine::AudioClip> pinIncorrectAudioClip;

    std::string loginHeadText = "Login";
    std::string loginHeadCreateText = "Create login pin";
    std::string loginMessageEnterText = "Please enter pin";
    std::string loginMessageFailedText = "Incorrect pin, Please try again!";
    std::string pinResetSuccessfulText = "Pin successfully reset!";
    std::string pinResetFailedText = "Old pin is incorrect. Try again";

    // State.
    bool HasPin = false;
    // The PIN's hash as held in memory, copied from and to the record; a PIN stored in the
    // clear by an older version stays as read until the next save hashes it.
    std::string loginPin;

    void OnStart() override;

    // The entry field's end of edit: creates the PIN while there is none, logs in otherwise.
    void OnPinEntered(const std::string& pin);
    void SetLoginPin(const std::string& pin);
    void EnterLoginPin(const std::string& pin);
    void ResetLoginPin();

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    const std::string& GetProfileId() const { return profileId; }

    static constexpr std::size_t kMinPinLength = 4;
    static constexpr std::size_t kResetPinLength = 4;

private:
    bool IsSelectedProfile() const;
    void PlayClip(const std::shared_ptr<Engine::AudioClip>& clip);
    void ShowLocked();
};

}  // namespace Larkspur::Login
