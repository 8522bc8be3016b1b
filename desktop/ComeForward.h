#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace Desktop {

// One window per home: the app in its window listens on a Unix socket beside the home's lock
// ("<home>/larkspur.socket"), and a second start of the app on the same home asks it there to
// bring its window forward instead of saying that the home is busy. Only the user who runs the
// app may ask (the peer's credentials are checked); the socket is the owner's alone (mode 0600).
class ComeForward {
public:
    static constexpr const char* kFileName = "larkspur.socket";

    ComeForward() = default;
    ~ComeForward();
    ComeForward(const ComeForward&) = delete;
    ComeForward& operator=(const ComeForward&) = delete;

    // Listens on the home's socket, replacing any left by an app that ended (the caller holds the
    // home's lock). `onRequest` runs on the listener's own thread for each request. False with
    // the reason in `error` when the socket cannot be made.
    bool Listen(const std::filesystem::path& home, std::function<void()> onRequest, std::string* error = nullptr);
    // Stops listening and removes the socket.
    void Stop();

    // Asks the app running on the home to come forward; true once it has said it will, false
    // when nothing listens there or no answer comes within `timeout`.
    static bool Ask(const std::filesystem::path& home, std::chrono::milliseconds timeout);

private:
    void Serve();

    int dirFd_ = -1;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::function<void()> onRequest_;
    std::thread thread_;
};

}  // namespace Desktop
