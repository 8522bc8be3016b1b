#pragma once
#include <atomic>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Larkspur::FB {

// Connects to the push-messaging and analytics client libraries once per run: the dependency
// check, then (when they are available) the default app, crash reporting, one analytics login
// event and the readiness event. Kept across scene loads.
//
// The check completes on a worker thread, and OnFirebaseReady is raised there: its handlers
// only log, set class-wide values and subscribe handlers.
class FirebaseSetup : public Engine::Component {
public:
    static const Engine::Ref<FirebaseSetup>& Instance;
    // Raised when readiness changes; handlers may join and leave from any thread meanwhile.
    static Engine::Event<> OnFirebaseReady;

    static bool FirebaseReady() { return isFirebaseReady; }
    // Stores the value and, when it differs from the one before, raises OnFirebaseReady; two
    // writes of the same value raise it once, whichever threads they come from.
    static void SetFirebaseReady(bool value);

    static void CheckIfFBReady();

    void OnCreate() override;
    void OnQuit() override;
    // Also waits for the client's callbacks: an app taken down without quitting (a test's, a
    // scene reload's kept objects going) must not leave a callback running into its statics.
    void OnDestroy() override;

private:
    static std::atomic<bool> isFirebaseReady;
    static Engine::Ref<FirebaseSetup> instance_;
};

}  // namespace Larkspur::FB
