#include "engine/store/DirectoryHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace Engine {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

DirectoryHandle DirectoryHandle::Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), kDirectoryFlags);
    if (fd < 0) Fail("Could not open the directory", path);
    return DirectoryHandle(path, fd);
}

DirectoryHandle::~DirectoryHandle() {
    if (fd_ >= 0) ::close(fd_);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    other.fd_ = -1;
}

DirectoryHandle DirectoryHandle::OpenChild(const std::string& name) const {
    const int fd = ::openat(fd_, name.c_str(), kDirectoryFlags);
    if (fd < 0) Fail("Could not open the directory", path_ / name);
    return DirectoryHandle(path_ / name, fd);
}

DirectoryHandle DirectoryHandle::OpenOrMakeChild(const std::string& name) const {
    if (::mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) Fail("Could not make the directory", path_ / name);
    return OpenChild(name);
}

std::vector<std::string> DirectoryHandle::Names() const {
    const int dup = ::dup(fd_);
    if (dup < 0) Fail("Could not read the directory", path_);
    DIR* d = ::fdopendir(dup);
    if (!d) {
        ::close(dup);
        Fail("Could not read the directory", path_);
    }
    // The copy shares the descriptor's position, where an earlier listing may have left it.
    ::rewinddir(d);
    std::vector<std::string> out;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(std::move(name));
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) {
        errno = err;
        Fail("Could not read the directory", path_);
    }
    return out;
}

bool DirectoryHandle::IsDirectory(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) Fail("Could not inspect", path_ / name);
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

void DirectoryHandle::Remove(const std::string& name) const {
    if (IsDirectory(name)) {
        const DirectoryHandle child = OpenChild(name);
        for (const std::string& inner : child.Names()) child.Remove(inner);
        if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0) Fail("Could not delete the directory", path_ / name);
    } else if (::unlinkat(fd_, name.c_str(), 0) != 0) {
        Fail("Could not delete", path_ / name);
    }
}

void DirectoryHandle::Rename(const std::string& from, const std::string& to) const {
    if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) Fail("Could not rename", path_ / from);
}

}  // namespace Engine
