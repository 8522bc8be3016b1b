#include "app/persistence/FileDataHandler.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/core/ParallelFor.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/DirectoryHandle.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"
#include "engine/store/TextEncoding.h"

namespace Larkspur::DataPersistence {

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::Log;

namespace {

// An id or a path as it can be shown in a log line: a newline would forge a line of its own.
std::string Printable(std::string_view text) { return Engine::Printable(text); }

bool IsSymlink(const fs::path& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

// Why a save failed, in a parent's words, from the system's error number.
std::string SaveFailureReason(int code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS:
        case EACCES:
        case EPERM: return "the folder is read-only";
        default: return "the file could not be written";
    }
}

void LogSaveFailure(const fs::path& file, const std::string& why) {
    Log::Error(fmt::format("Error occured when trying to save data to file: {0}\n{1}", file.string(), why));
}

}  // namespace

std::shared_mutex FileDataHandler::cacheMutex_;
std::unordered_map<std::string, FileDataHandler::CachedRecord> FileDataHandler::cache_;

std::optional<AppData> FileDataHandler::Recall(const fs::path& file) const {
    const std::string key = file.string();
    {
        // A file never read needs no look at the disk.
        std::shared_lock lock(cacheMutex_);
        if (!cache_.count(key)) return std::nullopt;
    }
    // In a listing the data directory is open: the save file is looked at from there.
    const auto identity = listing_ ? listing_->Identify(file.lexically_relative(listing_->path()))
                                   : AtomicFile::Identify(file);
    if (!identity) return std::nullopt;
    std::shared_lock lock(cacheMutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    const CachedRecord& c = it->second;
    if (!(c.identity == *identity) || c.scrambled != useEncryption ||
        (useEncryption && c.codeWord != encryptionCodeWord))
        return std::nullopt;
    // A listing's records are only read: they share the lists kept here.
    return listing_ ? c.record : CopyOf(c.record);
}

void FileDataHandler::Remember(const fs::path& file, const AtomicFile::Identity& identity,
                               const AppData& record) const {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::unique_lock lock(cacheMutex_);
    if (identity.changedNs > now - kSettledNs) {
        cache_.erase(file.string());
        return;
    }
    // Full (with files of homes long gone, say): one record makes room for the new one.
    if (cache_.size() >= kMaxCachedRecords && !cache_.count(file.string())) cache_.erase(cache_.begin());
    cache_[file.string()] = CachedRecord{identity, useEncryption, useEncryption ? encryptionCodeWord : std::string(),
                                         listing_ ? record : CopyOf(record)};
}

void FileDataHandler::Forget(const fs::path& file) {
    std::unique_lock lock(cacheMutex_);
    cache_.erase(file.string());
}

FileDataHandler::FileDataHandler(fs::path dataDirPath_, std::string dataFileName_, bool useEncryption_)
    : dataDirPath(std::move(dataDirPath_)),
      dataFileName(std::move(dataFileName_)),
      useEncryption(useEncryption_),
      encryptionCodeWord(PersistenceConfig::CodeWord()) {}

bool FileDataHandler::IsValidProfileId(std::string_view profileId) {
    if (profileId.empty() || profileId == "." || profileId == ".." || profileId == kDeletingName) return false;
    if (profileId.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // Printed as it is: UTF-8 without control characters.
    return Engine::Printable(profileId) == profileId;
}

bool FileDataHandler::CheckIdOnly(const std::string& profileId, std::string_view operation) const {
    if (IsValidProfileId(profileId)) return true;
    Log::Error(
        "Refused to {0} profile data: \"{1}\" is not a profile id. A profile id names one directory "
        "inside {2}.",
        operation, Printable(profileId), Printable(dataDirPath.string()));
    return false;
}

void FileDataHandler::RefuseLink(const fs::path& dir, std::string_view operation) {
    Log::Error("Refused to {0} profile data: {1} is a symbolic link, which is not followed.", operation,
               Printable(dir.string()));
}

bool FileDataHandler::CheckProfileId(const std::string& profileId, std::string_view operation) const {
    if (!CheckIdOnly(profileId, operation)) return false;
    // Nothing is read, written or deleted through a symbolic link: the data directory or a
    // profile's directory that is one could lead anywhere.
    for (const fs::path& dir : {dataDirPath, ProfileDirectory(profileId)}) {
        if (!IsSymlink(dir)) continue;
        RefuseLink(dir, operation);
        return false;
    }
    return true;
}

fs::path FileDataHandler::ProfileDirectory(const std::string& profileId) const { return dataDirPath / profileId; }
fs::path FileDataHandler::SaveFilePath(const std::string& profileId) const {
    return ProfileDirectory(profileId) / dataFileName;
}
fs::path FileDataHandler::BackupFilePath(const std::string& profileId) const {
    return fs::path(SaveFilePath(profileId).string() + backupExtension);
}

std::string FileDataHandler::EncryptDecrypt(std::string_view data) const {
    std::u16string units;
    if (!Engine::TextEncoding::Utf8ToUtf16(data, units)) throw std::runtime_error("The text is not valid UTF-8.");
    std::u16string word;
    Engine::TextEncoding::Utf8ToUtf16(encryptionCodeWord, word);
    if (word.empty()) return std::string(data);
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(units[i] ^ word[i % word.size()]);
    return Engine::TextEncoding::Utf16ToUtf8(units);
}

Engine::Result<std::optional<AppData>> FileDataHandler::ParseQuietly(
    std::string& text, std::vector<Engine::SkippedElement>& skipped) const {
    std::string error;
    if (!Engine::TextEncoding::DecodeFileText(text, error))
        return Engine::Result<std::optional<AppData>>::Failure(error);
    if (useEncryption) text = EncryptDecrypt(text);
    Engine::SkippedElements noted;
    auto record = Engine::RecordSerializer::Parse<AppData>(text);
    skipped = std::move(noted.elements);
    return record;
}

Engine::Result<std::optional<AppData>> FileDataHandler::ParseText(std::string text, const fs::path& file) const {
    // A task list with something other than a task in it keeps its tasks: the stray element is
    // left out and named, and the next save writes the list without it.
    std::vector<Engine::SkippedElement> skipped;
    auto record = ParseQuietly(text, skipped);
    for (const Engine::SkippedElement& e : skipped)
        Log::Warning(fmt::format("Task {0} is missing from the tasksList",
                                 fmt::format("{0}[{1}] ({2}) in {3}", e.list, e.index, e.what, file.string())));
    return record;
}

std::optional<FileDataHandler::ReadAheadRecord> FileDataHandler::ReadAhead(const std::string& profileId) const {
    try {
        const fs::path fullPath = SaveFilePath(profileId);
        if (auto known = Recall(fullPath)) return ReadAheadRecord{std::move(*known), std::nullopt};
        // One buffer a thread for the bytes of every file it reads.
        thread_local std::string content;
        struct Release {
            ~Release() {
                if (content.capacity() > kKeptReadCapacity) std::string().swap(content);
            }
        } release;
        AtomicFile::Identity identity;
        const Engine::Result<bool> read = listing_->ReadInto(fs::path(profileId) / dataFileName, kMaxFileSize, content,
                                                             &identity);
        if (!read || !*read) return std::nullopt;
        std::vector<Engine::SkippedElement> skipped;
        auto record = ParseQuietly(content, skipped);
        if (!record || !*record || !skipped.empty()) return std::nullopt;
        return ReadAheadRecord{*std::move(record).value(), identity};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Engine::Result<std::optional<AppData>> FileDataHandler::ReadFile(const fs::path& file) const {
    Engine::Result<std::string> bytes = AtomicFile::Read(file, kMaxFileSize);
    if (!bytes) return Engine::Result<std::optional<AppData>>::Failure(bytes.reason());
    try {
        return ParseText(std::move(bytes).value(), file);
    } catch (const std::exception& ex) {
        // The file library's, the text decoding's or the JSON reader's failure, said as it said it.
        return Engine::Result<std::optional<AppData>>::Failure(ex.what());
    }
}

std::optional<AppData> FileDataHandler::Load(const std::string& profileId, bool allowRestoreFromBackup) {
    if (!CheckProfileId(profileId, "load")) return std::nullopt;
    return LoadFile(profileId, allowRestoreFromBackup, nullptr, nullptr);
}

Engine::Result<std::optional<AppData>> FileDataHandler::ReadSaveFile(const std::string& profileId, std::string* bytes,
                                                                     bool* missing) {
    using Read = Engine::Result<std::optional<AppData>>;
    const fs::path fullPath = SaveFilePath(profileId);
    const fs::path backupPath = fs::path(fullPath.string() + backupExtension);
    try {
        if (!bytes)
            if (auto known = Recall(fullPath)) return known;
        AtomicFile::Identity identity;
        // In a listing the file is opened from the data directory held open.
        Engine::Result<std::optional<std::string>> file =
            listing_ ? listing_->ReadIfThere(fs::path(profileId) / dataFileName, kMaxFileSize, &identity)
                     : AtomicFile::ReadIfThere(fullPath, kMaxFileSize, &identity);
        if (!file) return Read::Failure(file.reason());
        const bool read = file->has_value();
        std::string content = read ? *std::move(file).value() : std::string();
        // A save file that is gone or empty while its backup is there was lost, not never
        // written (a crash or a full disk on another system, a copy cut short): it is damaged,
        // and the backup is rolled back like any other damaged file's.
        if (!read) {
            Forget(fullPath);
            if (AtomicFile::FileExists(backupPath))
                return Read::Failure("There is no save file at " + fullPath.string() + ", only its backup.");
            if (missing) *missing = true;
            return Read(std::nullopt);
        }
        if (bytes) *bytes = content;
        Read record = ParseText(std::move(content), fullPath);
        if (!record) return record;
        if (!*record && AtomicFile::FileExists(backupPath))
            return Read::Failure("The save file at " + fullPath.string() + " is empty.");
        if (*record) Remember(fullPath, identity, **record);
        return record;
    } catch (const std::exception& ex) {
        // The file library's, the text decoding's or the JSON reader's failure, said as it said it.
        return Read::Failure(ex.what());
    }
}

std::optional<AppData> FileDataHandler::LoadFile(const std::string& profileId, bool allowRestoreFromBackup,
                                                 std::string* bytes, bool* missing) {
    Engine::Result<std::optional<AppData>> read = ReadSaveFile(profileId, bytes, missing);
    if (read) return std::move(read).value();
    if (allowRestoreFromBackup) {
        Log::Warning(fmt::format("Failed to load data file. Attempting to roll back.\n{0}", read.reason()));
        if (AttemptRollback(SaveFilePath(profileId))) return LoadFile(profileId, false, bytes, nullptr);
        return std::nullopt;
    }
    Log::Error(fmt::format("Error occured when trying to load file at path: {0} and backup did not work.\n{1}",
                           SaveFilePath(profileId).string(), read.reason()));
    return std::nullopt;
}

bool FileDataHandler::AttemptRollback(const fs::path& fullPath) {
    const fs::path backupPath = fs::path(fullPath.string() + backupExtension);
    auto failed = [&](const std::string& why) {
        Log::Error(fmt::format("Error occured when trying to roll back to backup file at: {0}\n{1}",
                               backupPath.string(), why));
        return false;
    };
    if (!AtomicFile::FileExists(backupPath))
        return failed("Tried to roll back, but no backup file exists to roll back to.");
    const Engine::Result<std::string> backup = AtomicFile::Read(backupPath, kMaxFileSize);
    if (!backup) return failed(backup.reason());
    if (const Engine::Result<void> written = AtomicFile::Write(fullPath, *backup); !written)
        return failed(written.reason());
    Log::Warning("Had to roll back to backup file at: " + backupPath.string());
    return true;
}

Engine::Result<void> FileDataHandler::Save(const AppData& data, const std::string& profileId) {
    if (!CheckProfileId(profileId, "save")) return Engine::Result<void>::Failure({});
    const fs::path fullPath = SaveFilePath(profileId);
    const fs::path backupPath = BackupFilePath(profileId);
    // A failure of the file layer (a full disk, a read-only folder), logged as it said it and
    // given back in a parent's words.
    auto failed = [&](const std::string& why, int error) {
        LogSaveFailure(fullPath, why);
        return Engine::Result<void>::Failure(SaveFailureReason(error));
    };
    std::string text;
    try {
        // The profile's directory, made if need be, is held open without following a link: one
        // swapped for a link after the check above is refused, not written through.
        fs::create_directories(dataDirPath);
        text = Engine::RecordSerializer::ToJson(data);
        if (useEncryption) text = EncryptDecrypt(text);
    } catch (const std::filesystem::filesystem_error& ex) {
        return failed(ex.what(), ex.code().value());
    } catch (const std::exception& ex) {
        return failed(ex.what(), 0);
    }
    const Engine::Result<Engine::DirectoryHandle> home = Engine::DirectoryHandle::Open(dataDirPath);
    if (!home) return failed(home.reason(), home.error());
    const Engine::Result<Engine::DirectoryHandle> dir = home->OpenOrMakeChild(profileId);
    if (!dir) return failed(dir.reason(), dir.error());
    if (const Engine::Result<void> written = AtomicFile::Write(*dir, dataFileName, text); !written)
        return failed(written.reason(), written.error());

    // The check reads the file back as a load would (rolling back if it does not read);
    // the backup then takes the bytes that read, which are the save file's content.
    std::string verified;
    if (!LoadFile(profileId, true, &verified, nullptr)) {
        LogSaveFailure(fullPath, "Save file could not be verified and backup could not be created.");
        return Engine::Result<void>::Failure("the file could not be written");
    }
    if (const Engine::Result<void> written = AtomicFile::Write(*dir, backupPath.filename().string(), verified);
        !written)
        return failed(written.reason(), written.error());
    return Engine::Result<void>::Done();
}

void FileDataHandler::Delete(const std::string& profileId) {
    if (!CheckIdOnly(profileId, "delete")) return;
    const fs::path fullPath = SaveFilePath(profileId);
    auto failed = [&](const std::string& why) {
        Log::Error(fmt::format("Failed to delete profile data for profileId: {0} at path: {1}\n{2}",
                               Printable(profileId), Printable(fullPath.string()), why));
    };
    // From the directories' descriptors, each opened without following a link: the data
    // directory or the profile's directory that is a link (or is swapped for one while this
    // runs) is refused, and what it points at stays as it is.
    Engine::Result<Engine::DirectoryHandle> data = Engine::DirectoryHandle::Open(dataDirPath);
    std::optional<Engine::Result<Engine::DirectoryHandle>> dir;
    if (data) dir.emplace(data->OpenChild(profileId));
    const std::string& refusal = !data ? data.reason() : !*dir ? dir->reason() : std::string();
    if (!refusal.empty()) {
        for (const fs::path& path : {dataDirPath, ProfileDirectory(profileId)})
            if (IsSymlink(path)) return RefuseLink(path, "delete");
        if ((!data ? data.error() : dir->error()) != ENOENT) return failed(refusal);
    }
    if (!dir || !*dir || !(*dir)->HasFile(dataFileName)) {
        Log::Warning("Tried to delete profile data, but data was not found at path: " + Printable(fullPath.string()));
        return;
    }
    // The directory leaves the listing in one step and only then is emptied: a deletion cut
    // short anywhere leaves the chart whole or gone, never a chart without its past weeks nor
    // files that a new chart of the same id would take for its own. What a deletion cut short
    // before left there goes first.
    if (data->Has(kDeletingName))
        if (const Engine::Result<void> removed = data->Remove(kDeletingName); !removed) return failed(removed.reason());
    dir.reset();
    if (const Engine::Result<void> renamed = data->Rename(profileId, kDeletingName); !renamed)
        return failed(renamed.reason());
    Forget(fullPath);
    if (const Engine::Result<void> removed = data->Remove(kDeletingName); !removed) return failed(removed.reason());
}

bool FileDataHandler::HasSavedData(const std::string& profileId) const {
    if (!IsValidProfileId(profileId)) return false;
    return AtomicFile::FileExists(SaveFilePath(profileId)) || AtomicFile::FileExists(BackupFilePath(profileId));
}

bool FileDataHandler::ProfileDirectoryExists(const std::string& profileId) const {
    if (!IsValidProfileId(profileId)) return false;
    std::error_code ec;
    return fs::symlink_status(ProfileDirectory(profileId), ec).type() != fs::file_type::not_found && !ec;
}

ProfileDictionary FileDataHandler::LoadAllProfiles() {
    ProfileDictionary profiles;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dataDirPath, ec))) return profiles;  // nothing saved yet
    if (IsSymlink(dataDirPath)) {
        Log::Error("Could not list the profile directories at: {0}\nIt is a symbolic link, which is not followed.",
                   Printable(dataDirPath.string()));
        return profiles;
    }
    const AtomicFile::Directory directory(dataDirPath);
    struct Listing {
        const AtomicFile::Directory*& slot;
        ~Listing() { slot = nullptr; }
    } listing{listing_};
    listing_ = &directory;
    auto failed = [&](const std::string& why) {
        Log::Error(
            fmt::format("Could not list the profile directories at: {0}\n{1}", Printable(dataDirPath.string()), why));
    };
    const Engine::Result<std::vector<AtomicFile::Directory::Entry>> listed = directory.List();
    if (!listed) {
        failed(listed.reason());
        return profiles;
    }
    try {
        using Kind = AtomicFile::Directory::EntryKind;
        const std::vector<AtomicFile::Directory::Entry>& entries = *listed;
        profiles.Reserve(entries.size());
        // The files are read and parsed ahead on a few threads; what the loop below then finds
        // read is taken as it is, and every profile that did not read cleanly (gone, damaged,
        // with something to say in the log) is loaded there, in order, as a single load would.
        std::vector<std::size_t> toRead;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kind == Kind::Directory && IsValidProfileId(entries[i].name)) toRead.push_back(i);
        // With one thread to read them there is nothing to gain: the loop reads each in turn.
        std::vector<std::optional<ReadAheadRecord>> readAhead(entries.size());
        if (Engine::ParallelWorkers() > 1)
            Engine::ParallelFor(toRead.size(), [&](std::size_t k) {
                const std::size_t i = toRead[k];
                readAhead[i] = ReadAhead(entries[i].name);
            });
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const AtomicFile::Directory::Entry& entry = entries[i];
            // The entry's own kind: a link to a directory is not a profile's directory.
            if (entry.kind != Kind::Directory) {
                if (entry.kind == Kind::LinkToDirectory)
                    Log::Warning("Skipping directory when loading all profiles because it is a symbolic link: " +
                                 Printable(entry.name));
                continue;
            }
            const std::string& profileId = entry.name;
            if (profileId == kDeletingName) continue;  // a deletion cut short: no chart any more
            if (!IsValidProfileId(profileId)) {
                Log::Warning("Skipping directory when loading all profiles because its name is not a profile id: " +
                             Printable(profileId));
                continue;
            }
            if (readAhead[i]) {
                // Kept for the next listing here, on one thread, rather than by the readers.
                if (readAhead[i]->identity)
                    Remember(SaveFilePath(profileId), *readAhead[i]->identity, readAhead[i]->record);
                profiles.Add(profileId, std::move(readAhead[i]->record));
                continue;
            }
            bool missing = false;
            auto data = LoadFile(profileId, true, nullptr, &missing);
            if (missing) {
                Log::Warning("Skipping directory when loading all profiles because it does not contain data: " +
                             profileId);
                continue;
            }
            if (data) profiles.Add(profileId, std::move(*data));
            else Log::Error("Tried to load profile but something went wrong. ProfileId: " + profileId);
        }
    } catch (const std::exception& ex) {
        // What the readers' threads or the listing's bookkeeping throw (memory running out).
        failed(ex.what());
    }
    return profiles;
}

std::optional<std::string> FileDataHandler::GetMostRecentlyUpdatedProfileId() {
    return MostRecentlyUpdated(LoadAllProfiles());
}

std::optional<std::string> FileDataHandler::MostRecentlyUpdated(const ProfileDictionary& profiles) {
    std::optional<std::string> candidate;
    std::int64_t candidateTicks = 0;
    for (const auto& [profileId, data] : profiles) {
        // Ordered by the moment of the save, not by the local clock reading, which repeats an
        // hour when the clocks go back.
        const std::int64_t ticks = PackedDate::UtcTicks(data.lastUpdated);
        if (!candidate || ticks > candidateTicks) {
            candidate = profileId;
            candidateTicks = ticks;
        }
    }
    return candidate;
}

}  // namespace Larkspur::DataPersistence
