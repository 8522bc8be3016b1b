#include "app/persistence/DataManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/persistence/DataPersistenceManager.h"
#include "app/shell/SceneHandler.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/Settings.h"

namespace Larkspur::DataPersistence {

namespace fs = std::filesystem;
using Engine::Log;

Engine::Ref<DataManager> DataManager::Instance;

namespace {

// The deletion works on directory handles and never follows a symbolic link: a link found inside
// the data directory is removed itself, and its target, wherever it is, stays untouched. Nothing
// outside the data directory can be reached, even if an entry is swapped for a link meanwhile.

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Owns an open directory descriptor.
class DirHandle {
public:
    explicit DirHandle(int fd) : fd_(fd) {}
    ~DirHandle() {
        if (fd_ >= 0) close(fd_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    int fd() const { return fd_; }

    // The names in the directory, without "." and "..".
    std::vector<std::string> Names(const fs::path& path) {
        const int dup = ::dup(fd_);
        if (dup < 0) Fail("Could not read the directory", path);
        DIR* d = fdopendir(dup);
        if (!d) {
            close(dup);
            Fail("Could not read the directory", path);
        }
        std::vector<std::string> out;
        errno = 0;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") out.push_back(std::move(name));
        }
        const int err = errno;
        closedir(d);
        if (err != 0) {
            errno = err;
            Fail("Could not read the directory", path);
        }
        return out;
    }

private:
    int fd_;
};

bool IsDirectoryNoFollow(int parentFd, const std::string& name, const fs::path& path) {
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) Fail("Could not inspect", path);
    return S_ISDIR(st.st_mode);
}

void RemoveEntry(int parentFd, const std::string& name, const fs::path& path);

void RemoveContents(int dirFd, const fs::path& path) {
    DirHandle dir(dirFd);
    for (const std::string& name : dir.Names(path)) RemoveEntry(dir.fd(), name, path / name);
}

void RemoveEntry(int parentFd, const std::string& name, const fs::path& path) {
    if (IsDirectoryNoFollow(parentFd, name, path)) {
        const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) Fail("Could not open the directory", path);
        RemoveContents(fd, path);
        if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) Fail("Could not delete the directory", path);
    } else if (unlinkat(parentFd, name.c_str(), 0) != 0) {
        Fail("Could not delete", path);
    }
}

}  // namespace

void DataManager::OnCreate() {
    // The earlier instance goes and this one takes its place, so the instance never reads as
    // missing while a DataManager is in the scene.
    if (DataManager* earlier = Instance.get(); earlier != nullptr && earlier != this) runtime().Destroy(*earlier);
    Instance = this;
    Log::Info("Persistent Data Path: " + Engine::Paths::PersistentDataPath().string());
}

void DataManager::ResetApp() {
    Log::Info("Resetting app and destroying all persistent data");
    if (!DeleteAllData()) return;

    // The running scene's record would otherwise be written back by a save (or the quit) before
    // the start scene replaces it, bringing a deleted profile back.
    if (DataPersistenceManager* manager = DataPersistenceManager::Instance.get()) manager->appData.reset();

    if (Scenes::SceneHandler* scenes = Scenes::SceneHandler::Instance.get())
        scenes->LoadScene(0, 0.1f);
    else
        Log::Error("Cannot start again from the start scene: there is no scene handler in the scene.");
}

void DataManager::DeleteStoredSettings() {
    Log::Info("Deleting all stored settings");
    Engine::Settings::DeleteAll();
    Engine::Settings::Save();
}

bool DataManager::DeleteAllData() {
    DeleteStoredSettings();

    const fs::path root = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    // The data directory's own type: one that is a symbolic link is not followed (its target,
    // wherever it is, is not emptied); opening it below refuses it.
    const fs::file_status rootStatus = fs::symlink_status(root, ec);
    if (!fs::is_directory(rootStatus) && !fs::is_symlink(rootStatus)) {
        Log::Info("Failed to find persistent data path");
        return true;
    }
    try {
        const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) Fail("Could not open the directory", root);
        DirHandle dir(fd);
        const std::vector<std::string> names = dir.Names(root);
        // Directories first (every profile with its files), then the files, keeping the log.
        // The charts go before the manage record: a reset cut short leaves charts only beside
        // the parent's PIN, never without it.
        const DataPersistenceManager* manager = DataPersistenceManager::Instance.get();
        const std::string manageId = manager ? manager->manageProfileId : std::string("manage");
        std::vector<std::string> files;
        bool hasManage = false;
        for (const std::string& name : names) {
            if (!IsDirectoryNoFollow(dir.fd(), name, root / name)) files.push_back(name);
            else if (name == manageId) hasManage = true;
            else RemoveEntry(dir.fd(), name, root / name);
        }
        if (hasManage) RemoveEntry(dir.fd(), manageId, root / manageId);
        for (const std::string& name : files)
            if (name != kKeptLogFile) RemoveEntry(dir.fd(), name, root / name);
    } catch (const std::exception& ex) {
        Log::Error(fmt::format("Error occured when trying to delete all persistent data at path: {0}\n{1}",
                               root.string(), ex.what()));
        return false;
    }
    return true;
}

}  // namespace Larkspur::DataPersistence
