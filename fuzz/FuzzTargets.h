#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

// The entry functions of the fuzz targets. The fuzzers (clang, libFuzzer) and the test suite's
// replay of the corpus and of every crash found call the very same functions. Each returns an
// empty text when the input was handled soundly, else a description of the fault; a crash or a
// sanitizer report is a fault too.
class FuzzTargets {
public:
    // Reads the bytes as a record with the fast reader and with the reference reader: both must
    // accept or refuse alike and read the same record, a read record must write and read back
    // to itself, and nothing but a format error may be thrown.
    static std::string RecordParser(const std::uint8_t* data, std::size_t size);

    // The file store's load with its rollback on a home holding the bytes. The first byte picks
    // the layout (the bytes as the save file, as the backup, or as both; scrambling on or off;
    // a damaged, sound or missing partner file); the rest are the file's bytes. The load must
    // give what the files allow: the save file's record when it reads, else the backup's, else
    // nothing; a rollback must leave the backup's bytes as the save file.
    static std::string FileStore(const std::uint8_t* data, std::size_t size);

    // The settings store reading the bytes as settings.json: a file that reads stays as it was
    // and writes back to what reads back the same; one that does not is set aside whole and the
    // store starts empty.
    static std::string SettingsStore(const std::uint8_t* data, std::size_t size);

    // A device file: the first byte picks the notification scheduler's file or the push-messaging
    // client's, the rest are its bytes. Loading must not fail (a file that does not read is set
    // aside whole); the scheduler must then give a new notification a free positive id, move
    // its repeats on at any moment without overflow, and write a file that reads back to the
    // same state; the client must keep what it was told across a restart.
    static std::string DeviceFiles(const std::uint8_t* data, std::size_t size);
    // A chart's archive of past weeks holding the bytes. The first byte picks the layout (the
    // bytes as the archive alone, as the archive beside a sound backup, or as the backup of a
    // damaged archive); the rest are the file's bytes. Reading must not fail but on text that
    // holds no list of weeks, must keep within the caps and write back to itself; the load must
    // give the archive's weeks when it reads, else the backup's (rolled back), else none; and a
    // week appended afterwards must be the newest one kept.
    static std::string WeekArchive(const std::uint8_t* data, std::size_t size);

    struct Target {
        const char* name;  // the folder under fuzz/corpus and fuzz/crashes
        std::string (*run)(const std::uint8_t*, std::size_t);
    };
    static const std::vector<Target>& All();

    // The seed corpus, made by the app's own serializer: file name and bytes, per target.
    static std::vector<std::pair<std::string, std::string>> Seeds(std::string_view target);
};

}  // namespace Fuzz
