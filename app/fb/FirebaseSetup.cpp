/*
 * Starts the Firebase client and publishes whether it is usable. The first instance runs
 * CheckIfFBReady, whose callback sets up the app and crash reporting and then raises
 * OnFirebaseReady through SetFirebaseReady. OnQuit and OnDestroy wait for the client to be idle.
 */
#include "app/fb/FirebaseSetup.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "engine/device/FirebaseClient.h"
#include "engine/store/Log.h"

namespace Larkspur::FB {

using Engine::DependencyStatus;
using Engine::FirebaseClient;
using Engine::Log;

std::atomic<bool> FirebaseSetup::isFirebaseReady{false};
Engine::Event<> FirebaseSetup::OnFirebaseReady;
Engine::Ref<FirebaseSetup> FirebaseSetup::instance_;
const Engine::Ref<FirebaseSetup>& FirebaseSetup::Instance = FirebaseSetup::instance_;

void FirebaseSetup::SetFirebaseReady(bool value) {
    // One atomic exchange decides which write is the change, so a value written twice raises once.
    if (isFirebaseReady.exchange(value) == value) return;
    if (OnFirebaseReady.Count() > 0) OnFirebaseReady.Raise();
}

void FirebaseSetup::OnCreate() {
    // A later instance stops here, so it does not start a second dependency check.
    if (!Engine::KeepFirstInstance(instance_, *this)) return;
    object().KeepAcrossLoads();
    CheckIfFBReady();
}

void FirebaseSetup::OnQuit() {
    // The client's callbacks must not outlive the app's objects.
    if (auto client = FirebaseClient::Current()) client->WaitIdle();
}

void FirebaseSetup::OnDestroy() {
    if (auto client = FirebaseClient::Current()) client->WaitIdle();
}

void FirebaseSetup::CheckIfFBReady() {
    Log::Info("Initialising Firebase");
    auto client = FirebaseClient::Current();
    if (!client) {
        // Written straight to the flag, so a failed check raises no readiness event.
        isFirebaseReady = false;
        Log::Error("Could not resolve all Firebase dependencies: {0}",
                   Engine::DependencyStatusName(DependencyStatus::UnavailableMissing));
        return;
    }
    // The client is handed this callback, so a shared pointer inside it could keep the client
    // alive through its own callback.
    std::weak_ptr<FirebaseClient> weak = client;
    client->CheckAndFixDependenciesAsync([weak](DependencyStatus status) {
        auto c = weak.lock();
        if (status != DependencyStatus::Available || !c) {
            isFirebaseReady = false;
            Log::Error("Could not resolve all Firebase dependencies: {0}", Engine::DependencyStatusName(status));
            return;
        }
        // The app and crash reporting are set up before readiness is announced, because whoever
        // sees the flag or the event may use the client at once.
        c->DefaultApp();
        c->SetReportUncaughtExceptionsAsFatal(true);
        SetFirebaseReady(true);
        c->LogEvent(FirebaseClient::kEventLogin);
        Log::Info("Firebase setup initialised successfully");
    });
}

}  // namespace Larkspur::FB
