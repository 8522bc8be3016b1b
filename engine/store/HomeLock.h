#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// One program at a time writes a home: the app holds an exclusive flock on "<home>/larkspur.lock"
// while it runs, and so does each larkspur-data command that changes files. The home's directory
// itself is locked first, so the lock holds even when the lock file is removed or replaced while
// the app runs (a second program would lock the new file). The kernel releases both when the
// holder ends, however it ends (a killed app leaves no stale lock behind). The lock file is never
// opened through a symbolic link.
class HomeLock {
public:
    static constexpr const char* kFileName = "larkspur.lock";

    HomeLock() = default;
    ~HomeLock();
    HomeLock(HomeLock&& other) noexcept;
    HomeLock& operator=(HomeLock&& other) noexcept;
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    struct Result;
    // Takes the lock without waiting. On failure the result has no lock and says why: `busy`
    // when another program holds it ("Larkspur is already running on this home: <home>").
    static Result Acquire(const std::filesystem::path& home);

    bool held() const { return fd_ >= 0; }
    void Release();

private:
    HomeLock(int dirFd, int fd) : dirFd_(dirFd), fd_(fd) {}
    int dirFd_ = -1;  // the home's directory
    int fd_ = -1;     // the lock file
};

struct HomeLock::Result {
    HomeLock lock;
    bool busy = false;
    std::string error;  // empty when the lock is held
};

}  // namespace Engine
