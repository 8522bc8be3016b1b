#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Engine {

class DirectoryHandle;

// Whole-file writes that never leave a half-written file behind, and bounded whole-file reads.
class AtomicFile {
public:
    // Writes the bytes to a temp file in the same directory, flushes it to disk, renames it over
    // `file` and flushes the directory, so `file` holds either its old or its new content even
    // after a crash or a full disk. A failure names the step that failed and carries the system's
    // error number (ENOSPC for a full disk, EROFS for a read-only file system, ...), so a caller
    // can tell the user why. Temp files of the same file left by a process that died in the
    // middle of a write are removed first.
    [[nodiscard]] static Result<void> Write(const std::filesystem::path& file, std::string_view bytes);
    // The same for the file `name` in a directory held open: the temp file, the rename and the
    // flush work from the directory's descriptor, so a directory swapped for a link meanwhile
    // cannot lead the write elsewhere.
    [[nodiscard]] static Result<void> Write(const DirectoryHandle& dir, const std::string& name,
                                            std::string_view bytes);

    // Reads a whole regular file. Fails when it cannot be read, is not there, is not a regular
    // file (a pipe would block), is a symbolic link (never followed) or is larger than `maxSize`.
    [[nodiscard]] static Result<std::string> Read(const std::filesystem::path& file, std::size_t maxSize);

    // What tells one state of a file from another: a write replaces the file (a new inode) or
    // changes its change time, which no program can set back.
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0, changedNs = 0;
        bool operator==(const Identity&) const = default;
    };

    // Like Read, but nothing when there is no file at the path (nothing or a directory). With
    // `identity`, also the identity of the file that was opened.
    [[nodiscard]] static Result<std::optional<std::string>> ReadIfThere(const std::filesystem::path& file,
                                                                        std::size_t maxSize,
                                                                        Identity* identity = nullptr);
    // The identity of the file at the path now; nothing when there is none (a symbolic link is
    // none).
    static std::optional<Identity> Identify(const std::filesystem::path& file);

    // A directory held open, so that many files in it are looked at without walking its path
    // again for each: a listing of every profile looks at every save file.
    class Directory {
    public:
        // Not open when it cannot be opened; Identify then answers by path.
        explicit Directory(std::filesystem::path path);
        ~Directory();
        Directory(const Directory&) = delete;
        Directory& operator=(const Directory&) = delete;
        bool isOpen() const { return fd_ >= 0; }
        const std::filesystem::path& path() const { return path_; }
        // The identity of the regular file at a path relative to this directory now; nothing
        // when there is none. A symbolic link in the last place is not followed.
        std::optional<Identity> Identify(const std::filesystem::path& relative) const;
        // AtomicFile::ReadIfThere of a path relative to this directory.
        [[nodiscard]] Result<std::optional<std::string>> ReadIfThere(const std::filesystem::path& relative,
                                                                     std::size_t maxSize,
                                                                     Identity* identity = nullptr) const;
        // The same into `into`, whose room is kept for the next read: true when the file was
        // there and read, false when there is none.
        [[nodiscard]] Result<bool> ReadInto(const std::filesystem::path& relative, std::size_t maxSize,
                                            std::string& into, Identity* identity = nullptr) const;

        enum class EntryKind { Directory, LinkToDirectory, Other };
        struct Entry {
            std::string name;
            EntryKind kind;
        };
        // What the directory holds (without "." and ".."), in the order the file system lists it,
        // each entry's own kind taken from the listing where it tells (a symbolic link is not a
        // directory). Fails when the directory cannot be listed.
        [[nodiscard]] Result<std::vector<Entry>> List() const;

    private:
        std::filesystem::path path_;
        int fd_ = -1;
        int openError_ = 0;
    };

    // Whether a file (anything but a directory; a symbolic link counts as a file) exists at the path.
    static bool FileExists(const std::filesystem::path& file);
};

}  // namespace Engine
