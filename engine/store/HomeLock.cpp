/*
 * Holds a home directory for one running program by locking both the directory and a lock file
 * inside it. Acquire locks the directory first and the file second, without waiting for either,
 * and hands both descriptors to the HomeLock in its result. The locks last as long as that object
 * keeps the descriptors. On a failure, what was opened is closed again and the result carries the
 * message.
 */
#include "engine/store/HomeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "engine/store/Log.h"

namespace Engine {

HomeLock::~HomeLock() { Release(); }

HomeLock::HomeLock(HomeLock&& other) noexcept
    : dirFd_(std::exchange(other.dirFd_, -1)), fd_(std::exchange(other.fd_, -1)) {}

HomeLock& HomeLock::operator=(HomeLock&& other) noexcept {
    if (this != &other) {
        // Gives up the lock held so far before taking over the other. Without the self-check
        // above, assigning a lock to itself would drop it.
        Release();
        dirFd_ = std::exchange(other.dirFd_, -1);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void HomeLock::Release() {
    // Closing the last descriptor drops its flock.
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    // With -1 in both fields, a second Release, such as the destructor's, closes nothing.
    fd_ = -1;
    dirFd_ = -1;
}

namespace {

// An exclusive flock without waiting; the errno of the failure, or 0.
int LockNow(int fd) {
    // A call interrupted by a signal is tried again; a lock held elsewhere returns EWOULDBLOCK at
    // once.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

std::string BusyMessage(const std::filesystem::path& home) {
    return fmt::format("Larkspur is already running on this home: {0}", Printable(home.string()));
}

}  // namespace

HomeLock::Result HomeLock::Acquire(const std::filesystem::path& home) {
    Result result;
    const int dirFd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (dirFd < 0) {
        result.error = fmt::format("cannot open the home {0}: {1}", Printable(home.string()), std::strerror(errno));
        return result;
    }
    if (const int error = LockNow(dirFd); error != 0) {
        ::close(dirFd);
        result.busy = error == EWOULDBLOCK;
        result.error = result.busy ? BusyMessage(home)
                                   : fmt::format("cannot lock the home {0}: {1}", Printable(home.string()),
                                                 std::strerror(error));
        return result;
    }
    const std::filesystem::path file = home / kFileName;
    // O_NONBLOCK keeps a pipe under this name from stalling the open; the fstat below then refuses
    // it. Nothing is read from or written to the file: the lock on it is what counts, so one left
    // from an earlier run does not block a start.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = fmt::format("cannot open the home's lock file {0}: {1}", Printable(file.string()),
                                   errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
        ::close(dirFd);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        ::close(dirFd);
        result.error = fmt::format("cannot use the home's lock file {0}: it is not a regular file",
                                   Printable(file.string()));
        return result;
    }
    // The file too, for a program that locks only the file.
    if (const int error = LockNow(fd); error != 0) {
        ::close(fd);
        ::close(dirFd);
        result.busy = error == EWOULDBLOCK;
        result.error = result.busy ? BusyMessage(home)
                                   : fmt::format("cannot lock the home's lock file {0}: {1}", Printable(file.string()),
                                                 std::strerror(error));
        return result;
    }
    result.lock = HomeLock(dirFd, fd);
    return result;
}

}  // namespace Engine
