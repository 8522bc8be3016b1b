#pragma once
// The sync engine's own files and names, shared by its parts (SyncEngine*.cpp); not for use
// elsewhere.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"

namespace Larkspur::Sync::EngineFiles {

constexpr std::size_t kMaxFile = DataPersistence::FileDataHandler::kMaxFileSize;
constexpr const char* kDeletedFile = "deleted.json";
constexpr const char* kRecordFile = "data.json";
constexpr const char* kWeeksFile = "weeks.json";

inline std::string RecordPath(const std::string& id) { return id + "/" + kRecordFile; }
inline std::string WeeksPath(const std::string& id) { return id + "/" + kWeeksFile; }

// The sharing's generation in this process: a reset that forgets it counts one up, and a sync
// begun before stops at its next write. Writes into the sync's own directory and the count
// take turns (SyncDirWrites), so none lands once the directory is gone.
std::atomic<std::uint64_t>& SharingGeneration();
std::mutex& SyncDirWrites();

// FNV-1a: whether a past-weeks file changed since the two sides last agreed.
std::string HashOf(const std::string& bytes);
// A copy of the sync's own, written whole: a temp file made anew (O_EXCL, O_NOFOLLOW, so a
// link left in its place is not written through) renamed over the old one.
void WriteCopy(const std::filesystem::path& file, const std::string& bytes);
// Every copy written so far reaches the disk: the file system of the sync's folder flushed at once.
void FlushCopies(const std::filesystem::path& dir);
std::optional<DataPersistence::AppData> ParseRecord(const std::string& text);
// The sync's own files and the home's, read and written inside one run: false when there is no
// file; one that cannot be read or written stops the run (thrown, caught where the run ends and
// said in its report).
bool ReadInRun(const std::filesystem::path& file, std::size_t maxSize, std::string& out);
void WriteInRun(const std::filesystem::path& file, const std::string& bytes);

}  // namespace Larkspur::Sync::EngineFiles
