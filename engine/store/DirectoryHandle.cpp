/*
 * Works on the entries of a directory by name, relative to a descriptor each handle owns; the path
 * kept beside it serves the messages here. Open starts from a path, and OpenChild goes one level
 * down from an open handle. Remove combines IsDirectory, OpenChild and Names to take a tree apart
 * from the leaves up. Failed system calls go through Fail, with errno saved before anything can
 * overwrite it.
 */
#include "engine/store/DirectoryHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace Engine {
namespace {

// What could not be done, where and the system's reason, with the system's error number (errno
// as the failed call left it).
struct Failed {
    std::string reason;
    int error;
    // Converts to a Result of any type, so the same `return Fail(...)` serves methods that return
    // a handle, a list, a bool or nothing.
    template <typename T>
    operator Result<T>() const {  // NOLINT(google-explicit-constructor): a failure of any kind
        return Result<T>::Failure(reason, error);
    }
};

Failed Fail(const std::string& what, const std::filesystem::path& path, int error) {
    return {fmt::format("{0} {1}: {2}", what, path.string(), std::strerror(error)), error};
}

// O_NOFOLLOW covers only the last part of a path; links earlier in it are still followed.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

Result<DirectoryHandle> DirectoryHandle::Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), kDirectoryFlags);
    if (fd < 0) {
        const int error = errno;
        return Fail("Could not open the directory", path, error);
    }
    return DirectoryHandle(path, fd);
}

DirectoryHandle::~DirectoryHandle() {
    if (fd_ >= 0) ::close(fd_);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    // Leaves the moved-from handle without a descriptor, so that only one destructor closes it.
    other.fd_ = -1;
}

Result<DirectoryHandle> DirectoryHandle::OpenChild(const std::string& name) const {
    const int fd = ::openat(fd_, name.c_str(), kDirectoryFlags);
    if (fd < 0) {
        const int error = errno;
        return Fail("Could not open the directory", path_ / name, error);
    }
    return DirectoryHandle(path_ / name, fd);
}

Result<DirectoryHandle> DirectoryHandle::OpenOrMakeChild(const std::string& name) const {
    // EEXIST counts as success, also when another process made the directory first. Whether the
    // entry really is a directory is settled by OpenChild, which refuses a file or a link.
    if (::mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
        const int error = errno;
        return Fail("Could not make the directory", path_ / name, error);
    }
    return OpenChild(name);
}

Result<std::vector<std::string>> DirectoryHandle::Names() const {
    // closedir closes the descriptor it was given, so the listing works on a copy and fd_ stays
    // open.
    const int dup = ::dup(fd_);
    if (dup < 0) {
        const int error = errno;
        return Fail("Could not read the directory", path_, error);
    }
    DIR* d = ::fdopendir(dup);
    if (!d) {
        const int err = errno;
        ::close(dup);
        return Fail("Could not read the directory", path_, err);
    }
    // The copy shares the descriptor's position, where an earlier listing may have left it.
    ::rewinddir(d);
    std::vector<std::string> out;
    // A null from readdir is the end of the listing if errno is still 0, otherwise an error.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(std::move(name));
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) return Fail("Could not read the directory", path_, err);
    return out;
}

Result<bool> DirectoryHandle::IsDirectory(const std::string& name) const {
    struct stat st {};
    // A link to a directory gives false, so Remove deletes the link itself and does not descend
    // into its target.
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return Fail("Could not inspect", path_ / name, error);
    }
    return S_ISDIR(st.st_mode);
}

bool DirectoryHandle::Has(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DirectoryHandle::HasFile(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

Result<void> DirectoryHandle::Remove(const std::string& name) const {
    const Result<bool> isDirectory = IsDirectory(name);
    // A name that does not exist ends here as a failure (ENOENT), not as already removed.
    if (!isDirectory) return Failed{isDirectory.reason(), isDirectory.error()};
    if (*isDirectory) {
        Result<DirectoryHandle> child = OpenChild(name);
        if (!child) return Failed{child.reason(), child.error()};
        Result<std::vector<std::string>> inner = child->Names();
        if (!inner) return Failed{inner.reason(), inner.error()};
        // Stops at the first failure; entries deleted before it stay deleted.
        for (const std::string& each : *inner)
            if (Result<void> removed = child->Remove(each); !removed) return removed;
        // Works only on an empty directory, so the children go first; an entry added meanwhile
        // makes it fail.
        if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            return Fail("Could not delete the directory", path_ / name, error);
        }
    } else if (::unlinkat(fd_, name.c_str(), 0) != 0) {
        const int error = errno;
        return Fail("Could not delete", path_ / name, error);
    }
    return Result<void>::Done();
}

// An existing file at `to` is replaced without a warning.
Result<void> DirectoryHandle::Rename(const std::string& from, const std::string& to) const {
    if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
        const int error = errno;
        return Fail("Could not rename", path_ / from, error);
    }
    return Result<void>::Done();
}

}  // namespace Engine
