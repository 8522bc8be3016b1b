#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {
struct FirebaseMessage;
}

namespace Larkspur::FB {

// Listens to the push-messaging client once the libraries are ready: keeps the latest
// registration token (class-wide) and logs incoming messages. The handlers run on the client's
// threads and touch nothing but the log and the token.
class FBMessaging : public Engine::Component {
public:
    static std::string GetDeviceToken();
    // Forgets the token, as a fresh start of the app would (tests run several starts in one process).
    static void ClearDeviceToken() { SetDeviceToken(""); }
    // How a token is written to the log: its first characters and its length, never in full.
    static std::string TokenForLog(const std::string& token);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void GetTokenEvent();

    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const Engine::FirebaseMessage& message);

    struct Subscriptions;

private:
    static void SetDeviceToken(const std::string& token);
    // Shared with the handlers that may still run on another thread after this component is gone.
    std::shared_ptr<Subscriptions> subscriptions_;
    Engine::Subscription ready_;
};

}  // namespace Larkspur::FB
