#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

// A directory held open by its descriptor, never reached through a symbolic link in its last
// place, and what is done in it done by name from that descriptor (openat, unlinkat): once it is
// open, an entry swapped for a link meanwhile cannot lead the work outside it. Failures say what
// could not be done and the path, and carry the system's error number.
class DirectoryHandle {
public:
    // Opens the directory at `path`; a symbolic link there is refused (ELOOP or ENOTDIR).
    [[nodiscard]] static Result<DirectoryHandle> Open(const std::filesystem::path& path);
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(DirectoryHandle&&) = delete;

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_; }
    // The directory `name` inside this one, opened the same way.
    [[nodiscard]] Result<DirectoryHandle> OpenChild(const std::string& name) const;
    // The same, making the directory first when there is none.
    [[nodiscard]] Result<DirectoryHandle> OpenOrMakeChild(const std::string& name) const;
    // The names in the directory, without "." and "..".
    [[nodiscard]] Result<std::vector<std::string>> Names() const;
    // Whether `name` is a directory itself (a link to one is not).
    [[nodiscard]] Result<bool> IsDirectory(const std::string& name) const;
    // Whether there is an entry `name` of any kind.
    bool Has(const std::string& name) const;
    // Whether there is an entry `name` that is not a directory (a link counts as a file).
    bool HasFile(const std::string& name) const;
    // Removes `name`: a file or a link as it is, a directory with everything inside it.
    [[nodiscard]] Result<void> Remove(const std::string& name) const;
    // Renames `from` to `to` inside this directory, in one step (renameat): a directory `to`
    // must be empty or absent.
    [[nodiscard]] Result<void> Rename(const std::string& from, const std::string& to) const;

private:
    DirectoryHandle(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_;
};

}  // namespace Engine
