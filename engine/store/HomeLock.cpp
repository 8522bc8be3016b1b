/*
 * Takes and holds an exclusive flock on a file in the home directory. Acquire opens the file,
 * checks that it is a regular one, tries the lock once without waiting and moves the descriptor
 * into the result; the open descriptor is the lock, so moving the object moves the ownership.
 * Failures come back as text in the result.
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

HomeLock::HomeLock(HomeLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HomeLock& HomeLock::operator=(HomeLock&& other) noexcept {
    // Assigning an object to itself would otherwise release its own lock.
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void HomeLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the flock
    fd_ = -1;
}

HomeLock::Result HomeLock::Acquire(const std::filesystem::path& home) {
    Result result;
    const std::filesystem::path file = home / kFileName;
    // O_NONBLOCK keeps the open from waiting on a special file. O_CLOEXEC matters because a
    // program started by exec would otherwise inherit the descriptor and keep the flock after
    // Release.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = fmt::format("cannot open the home's lock file {0}: {1}", Printable(file.string()),
                                   errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.error = fmt::format("cannot use the home's lock file {0}: it is not a regular file",
                                   Printable(file.string()));
        return result;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            result.busy = true;
            result.error = fmt::format("Larkspur is already running on this home: {0}", Printable(home.string()));
        } else {
            result.error = fmt::format("cannot lock the home's lock file {0}: {1}", Printable(file.string()),
                                       std::strerror(error));
        }
        return result;
    }
    // The temporary is left with -1, so its destructor does not close the descriptor just handed
    // over.
    result.lock = HomeLock(fd);
    return result;
}

}  // namespace Engine
