/*
 * Keeps the latest push-messaging token and logs incoming messages. OnEnable arranges for
 * Subscriptions::Subscribe to run once Firebase is ready, and Subscribe registers the static
 * handlers with the client. Disabling drops only the wait for readiness; the client handlers stay
 * registered until OnDestroy, so a token can still arrive while the component is disabled.
 */
#include "app/fb/FBMessaging.h"

#include <mutex>

#include <fmt/format.h>

#include "app/fb/FirebaseSetup.h"
#include "engine/device/FirebaseClient.h"
#include "engine/store/Log.h"

namespace Larkspur::FB {

using Engine::FirebaseClient;
using Engine::Log;

namespace {
// Guards FCMDeviceToken, which the client's threads write while others may read it; GetDeviceToken
// therefore returns a copy.
std::mutex tokenMutex;
std::string FCMDeviceToken;
constexpr std::size_t kTokenShown = 8;
}  // namespace

struct FBMessaging::Subscriptions {
    std::mutex mutex;
    bool subscribed = false;
    std::weak_ptr<FirebaseClient> client;
    FirebaseClient::Handle token = 0;
    FirebaseClient::Handle message = 0;

    void Subscribe() {
        std::lock_guard lock(mutex);
        // The readiness event and the direct check in OnEnable can both get here, so the flag,
        // tested under the lock, keeps the handlers from being registered twice. With no client it
        // stays false, and a later call tries again.
        if (subscribed) return;
        Log::Info("Getting FB messaging token events");
        try {
            auto c = FirebaseClient::Current();
            if (!c) throw std::runtime_error("no push-messaging client");
            token = c->SubscribeTokenReceived([](const std::string& t) { FBMessaging::OnTokenReceived(t); });
            message = c->SubscribeMessageReceived(
                [](const Engine::FirebaseMessage& m) { FBMessaging::OnMessageReceived(m); });
            client = c;
            subscribed = true;
        } catch (const std::exception& ex) {
            Log::Error("An error occured with FireBase messaging token events. Exception: \n" + std::string(ex.what()));
        }
    }
    void Unsubscribe() {
        std::lock_guard lock(mutex);
        if (!subscribed) return;
        // A client that is already gone has nothing left to unsubscribe from.
        if (auto c = client.lock()) {
            c->UnsubscribeTokenReceived(token);
            c->UnsubscribeMessageReceived(message);
        }
        subscribed = false;
    }
};

std::string FBMessaging::GetDeviceToken() {
    std::lock_guard lock(tokenMutex);
    return FCMDeviceToken;
}

void FBMessaging::SetDeviceToken(const std::string& token) {
    std::lock_guard lock(tokenMutex);
    FCMDeviceToken = token;
}

std::string FBMessaging::TokenForLog(const std::string& token) {
    // A token of 8 characters or fewer would be shown whole by the prefix, so only its length is
    // logged.
    if (token.size() <= kTokenShown) return fmt::format("({0} characters)", token.size());
    return fmt::format("{0}... ({1} characters)", token.substr(0, kTokenShown), token.size());
}

void FBMessaging::OnEnable() {
    if (!subscriptions_) subscriptions_ = std::make_shared<Subscriptions>();
    std::weak_ptr<Subscriptions> weak = subscriptions_;
    // Subscribed before the readiness check below, so a change between the two steps is not
    // missed.
    ready_ = FirebaseSetup::OnFirebaseReady.SubscribeScoped([weak] {
        if (auto s = weak.lock()) s->Subscribe();
    });
    // Ready before this component became active (the check can finish first): the readiness
    // change already happened and would never come again.
    if (FirebaseSetup::FirebaseReady()) GetTokenEvent();
}

void FBMessaging::OnDisable() { ready_.Reset(); }

void FBMessaging::OnDestroy() {
    if (subscriptions_) subscriptions_->Unsubscribe();
}

void FBMessaging::GetTokenEvent() {
    if (!subscriptions_) subscriptions_ = std::make_shared<Subscriptions>();
    subscriptions_->Subscribe();
}

void FBMessaging::OnTokenReceived(const std::string& token) {
    Log::Info("Received Registration Token: " + TokenForLog(token));
    SetDeviceToken(token);
}

void FBMessaging::OnMessageReceived(const Engine::FirebaseMessage& message) {
    Log::Info("Received a new message from: " + Engine::Printable(message.from));
}

}  // namespace Larkspur::FB
