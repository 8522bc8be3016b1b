#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/FirebaseClient.h"

namespace Engine {

// How the local client answers.
struct LocalFirebaseClientConfig {
    DependencyStatus status = DependencyStatus::Available;
    bool issueToken = true;
};

// The local stand-in for the client libraries, and the double tests steer. It answers the
// dependency check with its configured status, records the default app, the crash-reporting
// switch and the analytics events in a JSON file (written atomically; an empty path keeps them
// in memory), and plays the push-messaging service: with issueToken it makes a registration
// token once (kept in the file, so it stays the same across starts) and hands it to each token
// handler; ArriveToken and ArriveMessage deliver a new token or a message to the handlers, on
// worker threads as the real client does.
class LocalFirebaseClient : public FirebaseClient {
public:
    static constexpr const char* kFileName = "firebase.json";
    // The analytics events kept in the file: the latest ones.
    static constexpr std::size_t kKeptEvents = 200;

    using Config = LocalFirebaseClientConfig;

    explicit LocalFirebaseClient(std::filesystem::path file = {}, Config config = {});
    ~LocalFirebaseClient() override;

    const std::filesystem::path& file() const { return file_; }

    void CheckAndFixDependenciesAsync(Completion done) override;
    std::string DefaultApp() override;
    void SetReportUncaughtExceptionsAsFatal(bool fatal) override;
    void LogEvent(const std::string& name) override;
    Handle SubscribeTokenReceived(TokenHandler handler) override;
    void UnsubscribeTokenReceived(Handle handle) override;
    Handle SubscribeMessageReceived(MessageHandler handler) override;
    void UnsubscribeMessageReceived(Handle handle) override;
    void WaitIdle() override;

    // Steering.
    void ArriveToken(const std::string& token);
    void ArriveMessage(const FirebaseMessage& message);

    // What it was told.
    int dependencyChecks() const;
    bool defaultAppCreated() const;
    bool reportsUncaughtExceptionsAsFatal() const;
    std::vector<std::string> events() const;
    std::string token() const;
    std::size_t tokenHandlers() const;
    std::size_t messageHandlers() const;

private:
    void Load();
    void SaveLocked() const;
    void Spawn(std::function<void()> work);
    std::string TokenLocked();

    std::filesystem::path file_;
    Config config_;
    mutable std::mutex mutex_;
    int checks_ = 0;
    bool appCreated_ = false;
    bool fatal_ = false;
    std::vector<std::string> events_;
    std::string token_;
    Handle nextHandle_ = 0;
    std::map<Handle, std::shared_ptr<TokenHandler>> tokenHandlers_;
    std::map<Handle, std::shared_ptr<MessageHandler>> messageHandlers_;

    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
};

}  // namespace Engine
