#pragma once
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/ProfileDictionary.h"
#include "engine/core/Result.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/RecordSerializer.h"

namespace Larkspur::DataPersistence {

// The only code that touches save files: one directory per profile under the persistent data
// directory, holding the record's JSON (optionally scrambled) and a backup of the last good
// file. Every write goes to a temp file that is renamed over the old one, so a crash or a full
// disk leaves the previous file in force. Problems are logged, never thrown to the caller (a
// root directory that cannot be listed included).
class FileDataHandler {
public:
    // Files beyond this size are taken as damaged rather than read into memory.
    static constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;
    // Where a chart's directory goes, in one step, when it is deleted, before it is emptied: not
    // a profile id, and passed over by the listing.
    static constexpr const char* kDeletingName = ".deleting";
    // A record read is kept for the next listing only when its file had not changed for this long.
    static constexpr std::int64_t kSettledNs = 200'000'000;

    FileDataHandler(std::filesystem::path dataDirPath, std::string dataFileName, bool useEncryption);

    std::optional<AppData> Load(const std::string& profileId, bool allowRestoreFromBackup = true);
    // Writes the record and its backup. Done, or why not in words a parent understands ("the
    // disk is full"); the reason is empty when nothing was attempted (an id that is no id).
    Engine::Result<void> Save(const AppData& data, const std::string& profileId);
    void Delete(const std::string& profileId);
    // Every profile on disk, in the order the data directory lists them. The records are to be
    // read, not changed: their lists are shared with the records kept for the next listing (take a
    // copy with lists of its own, or Load the profile, to change one).
    ProfileDictionary LoadAllProfiles();
    // Whether the profile has a save file or a backup on disk, whether or not they read.
    bool HasSavedData(const std::string& profileId) const;
    // Whether anything at all (a directory, a file, a link) stands at the profile's directory path.
    bool ProfileDirectoryExists(const std::string& profileId) const;
    std::optional<std::string> GetMostRecentlyUpdatedProfileId();
    // The same choice made over a listing already at hand.
    static std::optional<std::string> MostRecentlyUpdated(const ProfileDictionary& profiles);

    // The scrambling: each 16-bit text unit XOR the code word's unit at the same position
    // modulo its length. Its own inverse. Throws std::runtime_error on text that is not UTF-8.
    std::string EncryptDecrypt(std::string_view data) const;
    bool AttemptRollback(const std::filesystem::path& fullPath);

    // Reads one file as Load would, without rolling back or changing anything: the record
    // (nothing for empty text), or why it does not read.
    Engine::Result<std::optional<AppData>> ReadFile(const std::filesystem::path& file) const;

    // A profile id names exactly one directory inside the root: not empty, not "." or "..",
    // no path separator, no NUL.
    static bool IsValidProfileId(std::string_view profileId);

    std::filesystem::path ProfileDirectory(const std::string& profileId) const;
    std::filesystem::path SaveFilePath(const std::string& profileId) const;
    std::filesystem::path BackupFilePath(const std::string& profileId) const;

    std::filesystem::path dataDirPath;
    std::string dataFileName;
    bool useEncryption = false;
    std::string encryptionCodeWord;
    const std::string backupExtension = ".bak";

private:
    bool CheckProfileId(const std::string& profileId, std::string_view operation) const;
    // The id part of the check alone, for work that opens the directories without following a link.
    bool CheckIdOnly(const std::string& profileId, std::string_view operation) const;
    static void RefuseLink(const std::filesystem::path& dir, std::string_view operation);
    // Load, also handing back the bytes of the file that read (for the backup of a save) and
    // whether there was no save file at all.
    std::optional<AppData> LoadFile(const std::string& profileId, bool allowRestoreFromBackup, std::string* bytes,
                                    bool* missing);
    // The save file's record as it reads now (nothing when there is no file or it is empty), or
    // why it does not read; no rollback, nothing logged but the stray elements.
    Engine::Result<std::optional<AppData>> ReadSaveFile(const std::string& profileId, std::string* bytes,
                                                        bool* missing);
    // The record in the text (nothing when it is empty), or why it does not read; the list
    // elements reading left out are logged.
    Engine::Result<std::optional<AppData>> ParseText(std::string text, const std::filesystem::path& file) const;
    // The record in the text (decoded in place) and the list elements reading left out, with
    // nothing logged.
    Engine::Result<std::optional<AppData>> ParseQuietly(std::string& text,
                                                        std::vector<Engine::SkippedElement>& skipped) const;
    // In a listing, on any thread: the profile's record when it is kept from an earlier read or its
    // save file reads with nothing to report (then with the file's identity, for keeping it);
    // nothing otherwise, and nothing logged.
    struct ReadAheadRecord {
        AppData record;
        std::optional<Engine::AtomicFile::Identity> identity;
    };
    std::optional<ReadAheadRecord> ReadAhead(const std::string& profileId) const;
    // A reading thread keeps a buffer this large for its next file; a larger one is given back.
    static constexpr std::size_t kKeptReadCapacity = 1 << 20;

    // Records already read, by file, so that listing every profile again (a scene's components
    // each do) costs a look at each file rather than reading and parsing it. A record is handed
    // out only while its file is exactly the one it was read from, and only files that had
    // stood unchanged for a moment are kept, so a change within the file system's clock tick
    // cannot go unseen. A load gets a copy with lists of its own; a listing shares the lists kept
    // here, so a home's records are held once however often they are listed.
    struct CachedRecord {
        Engine::AtomicFile::Identity identity;
        bool scrambled = false;
        std::string codeWord;
        AppData record;
    };
    // A bound on a cache that homes long gone would otherwise fill; past it one record at a time
    // makes room, so the cache never forgets everything at once.
    static constexpr std::size_t kMaxCachedRecords = 1 << 16;
    // While every profile is listed: the data directory, held open.
    const Engine::AtomicFile::Directory* listing_ = nullptr;
    std::optional<AppData> Recall(const std::filesystem::path& file) const;
    void Remember(const std::filesystem::path& file, const Engine::AtomicFile::Identity& identity,
                  const AppData& record) const;
    static void Forget(const std::filesystem::path& file);
    static std::shared_mutex cacheMutex_;
    static std::unordered_map<std::string, CachedRecord> cache_;
};

}  // namespace Larkspur::DataPersistence
