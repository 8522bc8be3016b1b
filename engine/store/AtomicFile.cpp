/*
 * Replaces whole files through a temp file and a rename, and reads whole regular files up to a
 * size limit. Both Write overloads clear temps left by dead processes, then go through
 * WriteAndReplace, which writes, flushes and renames in that order, and last flush the directory.
 * The reads end in ReadAt, which opens first and checks type and size on the open descriptor, so
 * the checks and the bytes concern the same file. Directory does this relative to a descriptor it
 * holds.
 */
#include "engine/store/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/store/DirectoryHandle.h"

namespace Engine {
namespace {

// The error number is a parameter because errno may have been overwritten by a close or unlink
// between the failed call and the message.
std::string Failure(std::string_view what, const std::filesystem::path& path, int error) {
    return fmt::format("{0} {1}: {2}", what, path.string(), std::strerror(error));
}

// Owns one descriptor and closes it at the end of the scope; a negative number means none, so a
// failed open can be held too. Two owners would close the same number twice, the second time
// perhaps hitting a file opened in between, hence no copies.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // The caller must close what it gets; the destructor then finds -1 and does nothing.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// For "save.json" this is ".save.json.tmp."; TempName adds the process id and a counter, as in
// ".save.json.tmp.4321.0". IsStaleTemp parses that same layout, so the two must change together.
std::string TempPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + ".tmp."; }

// A process killed between creating its temp file and the rename leaves the temp behind. The
// next write of the same file removes those of processes that are gone; a live writer's (another
// program on the same home) is left alone, and so is this process's own.
bool IsStaleTemp(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    // With "4321.0" after the prefix, pid is 4321 and rest points at ".0". A name without digits
    // there gives 0, and a number not followed by a dot is not of TempName's form, so both are
    // kept.
    if (pid <= 0 || rest == nullptr || *rest != '.' || pid == ::getpid()) return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it lives
    // under another user, so only ESRCH marks the temp as stale.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemps(const std::filesystem::path& dir, const std::filesystem::path& file) {
    const std::string prefix = TempPrefix(file);
    std::error_code ec;
    // The error_code forms do not throw: a directory that cannot be listed ends the cleanup, and
    // the write that follows reports its own failure.
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (IsStaleTemp(it->path().filename().string(), prefix)) ::unlink(it->path().c_str());
}

std::string TempName(const std::filesystem::path& file) {
    // Atomic, so that two threads writing the same file get different names; with O_EXCL an equal
    // name would make the second create fail.
    static std::atomic<unsigned> counter{0};
    return fmt::format("{0}{1}.{2}", TempPrefix(file), ::getpid(), counter++);
}

// Writes the bytes whole into a temp file made anew (O_EXCL: never through a link), flushes it and
// renames it over the file. `dirFd` is the directory the names are relative to (AT_FDCWD for
// whole paths); `shownDir` is where they are, for the messages. A failure names the step.
Result<void> WriteAndReplace(int dirFd, const std::filesystem::path& temp, const std::filesystem::path& file,
                             const std::filesystem::path& shownDir, std::string_view bytes) {
    const std::filesystem::path shownTemp = shownDir / temp.filename(), shownFile = shownDir / file.filename();
    Descriptor fd(::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        const int error = errno;
        return Result<void>::Failure(Failure("Could not create", shownTemp, error), error);
    }
    // Saves errno before close and unlinkat can change it, then removes the temp, leaving the old
    // file untouched.
    auto fail = [&](std::string_view what) {
        const int error = errno;
        ::close(fd.release());
        ::unlinkat(dirFd, temp.c_str(), 0);
        return Result<void>::Failure(Failure(what, shownTemp, error), error);
    };
    std::size_t done = 0;
    // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call offers
    // the remaining 5904. Empty input skips the loop and produces an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Could not write");
        }
        done += static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the new name on disk without its data.
    if (::fsync(fd.get()) != 0) return fail("Could not flush");
    // Closed by hand because some file systems report a failed write only here.
    if (::close(fd.release()) != 0) {
        const int error = errno;
        ::unlinkat(dirFd, temp.c_str(), 0);
        return Result<void>::Failure(Failure("Could not close", shownTemp, error), error);
    }
    // Both names lie in the same directory, so the rename stays within one file system and happens
    // in one step. A symbolic link at the target is itself replaced, not what it points to.
    if (::renameat(dirFd, temp.c_str(), dirFd, file.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(dirFd, temp.c_str(), 0);
        return Result<void>::Failure(Failure("Could not replace", shownFile, error), error);
    }
    return Result<void>::Done();
}

}  // namespace

Result<void> AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes) {
    // A bare name such as "a.txt" has an empty parent path, which could not be opened below.
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    RemoveStaleTemps(dir, file);
    Result<void> written = WriteAndReplace(AT_FDCWD, dir / TempName(file), file, dir, bytes);
    if (!written) return written;
    // The rename itself must reach the disk too.
    Descriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) ::fsync(dirFd.get());
    return written;
}

Result<void> AtomicFile::Write(const DirectoryHandle& dir, const std::string& name, std::string_view bytes) {
    const std::string prefix = TempPrefix(name);
    Result<std::vector<std::string>> names = dir.Names();
    // Unlike the overload taking a path, a directory that cannot be listed fails the write before
    // anything is created.
    if (!names) return Result<void>::Failure(names.reason(), names.error());
    for (const std::string& entry : *names)
        if (IsStaleTemp(entry, prefix)) ::unlinkat(dir.fd(), entry.c_str(), 0);
    Result<void> written = WriteAndReplace(dir.fd(), TempName(name), name, dir.path(), bytes);
    if (written) ::fsync(dir.fd());
    return written;
}

namespace {
AtomicFile::Identity IdentityOf(const struct stat& st) {
    AtomicFile::Identity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. The cast comes
    // before the multiplication so that it is done in 64 bits.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}
}  // namespace

std::optional<AtomicFile::Identity> AtomicFile::Identify(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityOf(st);
}

// A failed open is not reported here: the errno is kept for List, while Identify and ReadInto fall
// back to the whole path. The initialiser of fd_ reads path_, so path_ must stay declared first.
AtomicFile::Directory::Directory(std::filesystem::path path)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) openError_ = errno;
}

AtomicFile::Directory::~Directory() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<AtomicFile::Identity> AtomicFile::Directory::Identify(const std::filesystem::path& relative) const {
    if (fd_ < 0) return AtomicFile::Identify(path_ / relative);
    struct stat st {};
    if (::fstatat(fd_, relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityOf(st);
}

namespace {
using MaybeBytes = Result<std::optional<std::string>>;
using Found = Result<bool>;

Found Refused(std::string_view what, const std::filesystem::path& shown, int error) {
    return Found::Failure(Failure(what, shown, error), error);
}

// Reads the regular file at `name`, relative to the directory `at` (or absolute), into `out`;
// `shown` names it in failures. False when there is no file there (nothing or a directory).
Found ReadAt(int at, const char* name, const std::filesystem::path& shown, std::size_t maxSize, std::string& out,
             AtomicFile::Identity* identity) {
    // Non-blocking, so a pipe in place of the file cannot hang the open; a symbolic link is not
    // followed (it could lead anywhere, /dev/zero included).
    Descriptor fd(::openat(at, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (fd.get() < 0) {
        const int error = errno;
        // ENOTDIR means that a part of the path before the last is no directory, so no file can be
        // there either.
        if (error == ENOENT || error == ENOTDIR) return false;
        if (error == ELOOP)
            return Found::Failure(fmt::format("A symbolic link, not followed: {0}", shown.string()), error);
        return Refused("Could not open", shown, error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Refused("Could not read", shown, errno);
    // A directory can be opened for reading, so it gets past the open and is told apart only here.
    if (S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return Found::Failure(fmt::format("Not a regular file: {0}", shown.string()));
    if (identity) *identity = IdentityOf(st);
    // Checked before the buffer grows, so an oversized file costs no memory; exactly maxSize bytes
    // still pass. The identity has been filled in by now, even when this fails.
    if (static_cast<std::uint64_t>(st.st_size) > maxSize)
        return Found::Failure(fmt::format("The file {0} is larger than {1} bytes.", shown.string(), maxSize));
    const auto size = static_cast<std::size_t>(st.st_size);
    out.resize(size);
    std::size_t done = 0;
    // Files are only ever replaced whole, so the size from the stat is the size to read.
    while (done < size) {
        const ssize_t n = ::read(fd.get(), out.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Refused("Could not read", shown, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Drops the part a read that ended early did not fill: 60 bytes got from a stated 100 leave
    // 60.
    out.resize(done);
    return true;
}

// Keeps three outcomes apart: a failure, no file (nullopt) and a file's bytes, which are an empty
// string for an empty file.
MaybeBytes Bytes(const Found& found, std::string&& bytes) {
    if (!found) return MaybeBytes::Failure(found.reason(), found.error());
    if (!*found) return MaybeBytes(std::nullopt);
    return MaybeBytes(std::move(bytes));
}
}  // namespace

Result<std::optional<std::string>> AtomicFile::ReadIfThere(const std::filesystem::path& file, std::size_t maxSize,
                                                           Identity* identity) {
    std::string bytes;
    Found found = ReadAt(AT_FDCWD, file.c_str(), file, maxSize, bytes, identity);
    return Bytes(found, std::move(bytes));
}

Result<std::optional<std::string>> AtomicFile::Directory::ReadIfThere(const std::filesystem::path& relative,
                                                                      std::size_t maxSize, Identity* identity) const {
    std::string bytes;
    Found found = ReadInto(relative, maxSize, bytes, identity);
    return Bytes(found, std::move(bytes));
}

// When there is no file, `into` keeps its former content, so the result must be looked at before
// the bytes.
Result<bool> AtomicFile::Directory::ReadInto(const std::filesystem::path& relative, std::size_t maxSize,
                                             std::string& into, Identity* identity) const {
    const std::filesystem::path shown = path_ / relative;
    if (fd_ < 0) return ReadAt(AT_FDCWD, shown.c_str(), shown, maxSize, into, identity);
    return ReadAt(fd_, relative.c_str(), shown, maxSize, into, identity);
}

Result<std::vector<AtomicFile::Directory::Entry>> AtomicFile::Directory::List() const {
    using Listed = Result<std::vector<Entry>>;
    if (fd_ < 0) return Listed::Failure(Failure("Could not open the directory", path_, openError_), openError_);
    // A listing of its own: the held descriptor keeps its place for the next listing.
    const int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; when it
    // fails, the descriptor is still ours to close.
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        if (copy >= 0) ::close(copy);
        return Listed::Failure(Failure("Could not list", path_, error), error);
    }
    std::vector<Entry> entries;
    // readdir returns null both at the end and on an error, and only errno tells them apart. The
    // fstatat calls in the loop may set it, so it is cleared again before the next entry.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        unsigned char type = e->d_type;
        struct stat st {};
        // Where the listing does not tell, the entry itself is looked at.
        if (type == DT_UNKNOWN && ::fstatat(fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        // A link to a file and a broken link stay Other: the fstatat that follows the link finds
        // no directory or fails.
        EntryKind kind = EntryKind::Other;
        if (type == DT_DIR) kind = EntryKind::Directory;
        else if (type == DT_LNK && ::fstatat(fd_, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            kind = EntryKind::LinkToDirectory;
        entries.push_back({std::string(name), kind});
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) return Listed::Failure(Failure("Could not list", path_, error), error);
    return entries;
}

Result<std::string> AtomicFile::Read(const std::filesystem::path& file, std::size_t maxSize) {
    MaybeBytes read = ReadIfThere(file, maxSize);
    if (!read) return Result<std::string>::Failure(read.reason(), read.error());
    // Here a missing file is a failure, made without a system error number, unlike in ReadIfThere.
    if (!*read) return Result<std::string>::Failure(fmt::format("There is no file at {0}", file.string()));
    return std::move(*std::move(read).value());
}

bool AtomicFile::FileExists(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace Engine
