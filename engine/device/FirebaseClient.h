#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Engine {

// What the dependency check of the push-messaging and analytics client libraries found.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// An incoming push message.
struct FirebaseMessage {
    std::string from;
    std::string messageId;
    std::map<std::string, std::string> data;
};

// The online client libraries the app registers with: the dependency check (completing on a
// worker thread), the default app, the crash-reporting switch, analytics events and the
// push-messaging client's token and message events (delivered on the client's threads).
// Current() is the running device's client: on the Android device a local stand-in that says
// the libraries are available and issues a token; on a plain desktop one that says they are
// missing. Both keep what they were told under Paths::DeviceDir().
class FirebaseClient {
public:
    using Completion = std::function<void(DependencyStatus)>;
    using TokenHandler = std::function<void(const std::string&)>;
    using MessageHandler = std::function<void(const FirebaseMessage&)>;
    using Handle = std::uint64_t;

    // The analytics event of a user signing in.
    static constexpr const char* kEventLogin = "login";

    virtual ~FirebaseClient() = default;

    // Starts the check; `done` runs on a worker thread with the status.
    virtual void CheckAndFixDependenciesAsync(Completion done) = 0;
    // Creates the default app, or returns the one made before; its name. Throws when the
    // libraries are not available.
    virtual std::string DefaultApp() = 0;
    virtual void SetReportUncaughtExceptionsAsFatal(bool fatal) = 0;
    virtual void LogEvent(const std::string& name) = 0;

    // A token handler is called with the registration token once the client has one (on a
    // worker thread), and again whenever the token changes.
    virtual Handle SubscribeTokenReceived(TokenHandler handler) = 0;
    virtual void UnsubscribeTokenReceived(Handle handle) = 0;
    virtual Handle SubscribeMessageReceived(MessageHandler handler) = 0;
    virtual void UnsubscribeMessageReceived(Handle handle) = 0;

    // Waits until every callback the client has started has returned (at quit, and in tests).
    virtual void WaitIdle() = 0;

    static std::shared_ptr<FirebaseClient> Current();
    // Puts a client of the caller's choice in place (tests); an empty pointer goes back to the
    // device's own.
    static void Use(std::shared_ptr<FirebaseClient> client);
};

}  // namespace Engine
