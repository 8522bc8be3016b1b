/*
 * Runs the app's file readers and stores on arbitrary bytes and reports the first broken rule as a
 * sentence, or an empty string when the rules hold. The targets that use files put the bytes in a
 * per-process scratch directory, open them through the real store, and compare the result with
 * what the files allow or with what a second reading gives. For the file store, the device files
 * and the week archive the first byte selects the arrangement, and Seeds must put it there.
 * Scratch directories have fixed names and the app's home is process-wide, so inputs have to run
 * one after another within a process.
 */
#include "fuzz/FuzzTargets.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/WeekArchive.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "engine/device/LocalDateTime.h"
#include "engine/device/LocalFirebaseClient.h"
#include "engine/device/LocalNotificationScheduler.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"
#include "engine/store/Settings.h"

namespace Fuzz {

namespace fs = std::filesystem;
using Engine::RecordSerializer;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::Tasks::Task;

namespace {

constexpr const char* kSaveFileName = "data.json";

// The empty case never looks at the pointer, so a null pointer with size 0 gives an empty string.
std::string Text(const std::uint8_t* data, std::size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

std::string Describe(const std::optional<AppData>& record) {
    return record ? RecordSerializer::ToJson(*record) : std::string("nothing");
}

// Two records count as the same when they write the same JSON, so no field-by-field comparison has
// to be kept up to date. Two absent records are the same, and one absent record differs from any
// present one; the first test ensures that b is present whenever a is.
bool Same(const std::optional<AppData>& a, const std::optional<AppData>& b) {
    return a.has_value() == b.has_value() && (!a || RecordSerializer::ToJson(*a) == RecordSerializer::ToJson(*b));
}

// Either a record (or nothing, for empty text) or the reason it does not read.
struct Outcome {
    bool reads = false;
    // Empty while reads is true means that the text held no record, which is not a failure.
    // FileStore depends on the difference when it predicts a rollback.
    std::optional<AppData> record;
    std::string error;
};

// Runs `fn`, turning any exception but the expected kind into a fault description.
template <typename F>
std::string Guarded(const char* target, F&& fn) {
    try {
        // The function's own result passes through unchanged, so an empty string still means no
        // fault. File system errors thrown by the helpers are caught as well and are reported as
        // faults of the target.
        return fn();
    } catch (const std::exception& ex) {
        return fmt::format("{0}: an exception escaped: {1}", target, ex.what());
    } catch (...) {
        return fmt::format("{0}: an exception that is not a std::exception escaped", target);
    }
}

// Makes a task from its index alone, so the same index gives the same row. The index is padded to
// eight digits to keep the id's length: 3 ends in 110700000003. Row 6 has stars on Monday,
// Wednesday and Saturday, row 1 on Saturday only, and rows 0 to 9 count as default tasks.
Task Row(int i) {
    Task t;
    t.taskId = fmt::format("e016dbcc-7a9e-4b54-a6ba-1107{0:08}", i);
    t.taskName = fmt::format("Brush your teeth {0}", i);
    t.taskColourId = "14A3FAFF";
    t.taskIconId = i + 1;
    t.mondayStar = i % 2 == 0;
    t.wednesdayStar = i % 3 == 0;
    t.saturdayStar = true;
    t.isDefaultTask = i < 10;
    return t;
}

// Builds a filled-in profile with the given number of added tasks; the created list exists but is
// empty. The date is taken from PackedDate::Now, so a caller that needs the same bytes twice must
// keep the text, not build the chart again.
AppData Chart(int rows) {
    AppData data;
    data.lastUpdated = Larkspur::DataPersistence::PackedDate::Now();
    data.appVersion = "1.4.2";
    data.profileId = "7";
    data.profileName = "Ava";
    data.profileIconId = 12;
    data.profileColourId = "FFB3C7FF";
    data.goalReward = "Trip to the park";
    data.goalAmount = 40;
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    for (int i = 0; i < rows; ++i) data.addedTasksList->push_back(Row(i));
    return data;
}

AppData Manage() {
    AppData data;
    data.appVersion = "1.4.2";
    data.loginPin = "1234";
    data.profileId = "manage";
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    // Filled from the app's own table, so the seed follows changes to the default tasks without an
    // edit here.
    for (const auto& d : Larkspur::Tasks::GenerateDefaultTasks::kDefaultTasks) {
        Task t;
        t.taskId = std::string(d.taskId);
        t.taskName = std::string(d.taskName);
        t.taskColourId = std::string(d.taskColourId);
        t.taskIconId = d.taskIconId;
        t.isDefaultTask = true;
        t.isPremiumTask = d.isPremium;
        data.createdTasksList->push_back(t);
    }
    data.areDefaultTasksAdded = true;
    return data;
}

// A save file cut off in the middle, as a torn write would leave it.
const std::string& DamagedFile() {
    // Three rows make a text far longer than 200 bytes, so the cut leaves the outer object open.
    // The text is built once and kept, so each use in the process sees the same bytes.
    static const std::string damaged = RecordSerializer::ToJson(Chart(3)).substr(0, 200);
    return damaged;
}

// The scratch home of this process: in memory when the system has a memory file system, so
// the store's flushes cost nothing.
const fs::path& ScratchRoot() {
    // The function runs once, on first use, and later calls return the same path.
    static const fs::path root = [] {
        Engine::Log::SetConsole(false);
        std::error_code ec;
        fs::path base = fs::exists("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        fs::path dir = base / fmt::format("larkspur-fuzz-{0}", ::getpid());
        // The fuzzer may end without running exit handlers: homes of processes that are gone
        // are cleared here.
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("larkspur-fuzz-", 0) != 0) continue;
            // The prefix is 14 characters long, so the number starts right after it. A name with
            // no digits there gives 0, which the next line leaves alone.
            const long pid = std::strtol(name.c_str() + 14, nullptr, 10);
            // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it
            // does not; any other error, such as EPERM for another user's process, means it may
            // still be running, so its directory stays.
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
        }
        fs::create_directories(dir);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ScratchRoot(), ignored);
        });
        return dir;
    }();
    return root;
}

// Replaces the whole content. The stream closes on return, so a store opened afterwards sees all
// the bytes.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing reads as an empty string. FileStore uses this to compare an absent backup
// with an empty expectation.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the app's home at a directory for the life of the object.
class HomeAt {
public:
    // The old home is saved in the initialiser, before the body replaces it. The settings are not
    // reloaded here, so the caller must call Settings::Reload to read them from the new home.
    explicit HomeAt(const fs::path& home) : previous_(Engine::Paths::Home()) { Engine::Paths::SetHome(home); }
    ~HomeAt() {
        // The home goes back first, because the reload reads from whichever home is set at that
        // moment. Running in a destructor, this also happens when a target leaves early or by an
        // exception.
        Engine::Paths::SetHome(previous_);
        Engine::Settings::Reload();
    }
    // A copy would restore the old home a second time, perhaps while another object has set a new
    // one.
    HomeAt(const HomeAt&) = delete;
    HomeAt& operator=(const HomeAt&) = delete;

private:
    fs::path previous_;
};

// A fresh, empty directory under the scratch root.
fs::path FreshDir(const char* name) {
    // The same name gives the same path, so a second call with it wipes what the first caller left
    // there. A directory that does not exist yet is no error to remove_all; a failure to create it
    // throws.
    const fs::path dir = ScratchRoot() / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

// The order of the entries is unspecified, so a caller may pick one by position only when it is
// the sole entry, as SettingsStore checks first.
std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// Serves as the text of a fault and as the comparison in DeviceFiles, where two schedules are
// equal when these texts are. A field left out here is therefore not compared.
std::string Describe(const std::vector<Engine::ScheduledNotification>& list) {
    std::string out;
    for (const auto& n : list)
        out += fmt::format("[{0} {1} {2} +{3} next {4}]", n.id, n.channelId, n.notification.fireTime.ToString(),
                           n.notification.repeatInterval, n.nextFireTime.ToString());
    return out;
}

// Settings files as the store writes them, and as damage or a hostile hand leaves them.
std::vector<std::pair<std::string, std::string>> SettingsSeeds() {
    using Engine::Settings;
    std::string written;
    {
        // The block ends HomeAt before the seeds are put together, so the app's home is back in
        // place by then. The written text is copied out while the directory still holds it.
        const fs::path home = FreshDir("settings-seed");
        HomeAt at(home);
        Settings::Reload();
        // The values are ones that are hard to carry through JSON: a float that is not a number,
        // which JSON has no literal for, text with multi-byte characters, a newline and quotes,
        // and the largest 32-bit int.
        Settings::SetInt("can_vibrate", 1);
        Settings::SetFloat("volume", 0.75f);
        Settings::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        Settings::SetString("language", "es");
        Settings::SetString("name", "Zoë 🌟\n\"quoted\"");
        Settings::SetInt("pin_failures", 2147483647);
        Settings::Save();
        written = ReadBytes(home / "settings.json");
    }
    // Most seeds break one thing each. In huge-float, 1e300 is too large for a float and -1e-320
    // too small. The length 24 in nul.json counts up to the last brace; without it the string
    // would end at the zero byte after x.
    return {
        {"written.json", written},
        {"empty.json", ""},
        {"empty-object.json", "{}"},
        {"torn.json", written.substr(0, written.size() / 2)},
        {"untyped.json", R"({"can_vibrate": 1})"},
        {"two-types.json", R"({"can_vibrate": {"int": 1, "float": 2}})"},
        {"out-of-range.json", R"({"n": {"int": 2147483648}, "m": {"int": -2147483649})"},
        {"huge-float.json", R"({"f": {"float": 1e300}, "g": {"float": -1e-320}})"},
        {"infinities.json", R"({"f": {"float": "Infinity"}, "g": {"float": "-Infinity"}, "h": {"float": "nan"}})"},
        {"unknown-type.json", R"({"b": {"bool": true}})"},
        {"repeated-key.json", R"({"a": {"int": 1}, "a": {"string": "x"}})"},
        {"deep.json", std::string(5000, '[') + std::string(5000, ']')},
        {"bom.json", "\xEF\xBB\xBF" + written},
        {"not-utf8.json", "{\"a\": {\"string\": \"\xff\xfe\"}}"},
        {"nul.json", std::string("{\"a\": {\"string\": \"x\0y\"}}", 24)},
    };
}

// Device files as the services write them, and with numbers at the edges of their types. The
// first byte picks the file: 0 the scheduler's, 1 the push-messaging client's.
std::vector<std::pair<std::string, std::string>> DeviceSeeds() {
    using Engine::LocalDateTime;
    std::string schedule, client;
    {
        const fs::path dir = FreshDir("device-seed");
        Engine::LocalNotificationScheduler s(dir / Engine::LocalNotificationScheduler::kFileName);
        s.RegisterChannel({"default_channel", "Default", "Generic notifications", 4});
        s.RequestPermission();
        Engine::Notification n;
        n.title = "Give Stars!";
        n.text = "Who was a star today?";
        n.fireTime = LocalDateTime::FromParts(2024, 5, 8, 18, 30);
        n.repeatInterval = 86400;
        s.Schedule(n, "default_channel");
        // The same notification goes in twice, first with an interval of 86400 and then with
        // 604800, so the written file holds two repeating entries that differ in their interval.
        n.repeatInterval = 7 * 86400;
        s.Schedule(n, "default_channel");
        schedule = ReadBytes(s.file());
        Engine::LocalFirebaseClient c(dir / Engine::LocalFirebaseClient::kFileName, {});
        c.LogEvent("app_open");
        c.ArriveToken("fuzz-token:APA91bxyz");
        c.WaitIdle();
        client = ReadBytes(c.file());
    }
    // The numbers come in as text and are pasted without quotes, so a seed can hold values that no
    // C++ argument of the right type could, such as an id of 1e300. The one fire time fills both
    // fireTime and nextFireTime.
    auto entry = [](const std::string& id, const std::string& repeat, const std::string& fire) {
        return R"({"id": )" + id + R"(, "channel": "default_channel", "fireTime": ")" + fire +
               R"(", "repeatInterval": )" + repeat + R"(, "nextFireTime": ")" + fire + "\"}";
    };
    // The leading zero byte selects the scheduler in DeviceFiles. It is built with an explicit
    // count because a literal would end at the zero.
    auto schedulerFile = [&](const std::string& scheduled, const std::string& nextId) {
        return std::string(1, '\0') + R"({"permission": "granted", "permissionRequests": 2147483647, "nextId": )" +
               nextId + R"(, "channels": [{"id": "default_channel", "importance": 4}], "scheduled": [)" + scheduled +
               "]}";
    };
    // The edge cases sit where the scheduler has to calculate. With the largest int as both a used
    // id and nextId, counting up would overflow; a repeat of 60 at the last second of 9999 leads
    // into a five-digit year; 30 February is no date. The client-empty seed is the selector byte
    // alone, so the file itself is empty.
    return {
        {"schedule-written.bin", std::string(1, '\0') + schedule},
        {"schedule-torn.bin", std::string(1, '\0') + schedule.substr(0, schedule.size() / 2)},
        {"schedule-largest-id.bin", schedulerFile(entry("2147483647", "86400", "2024-05-01T08:00:00") + ", " +
                                                      entry("1", "0", "2024-05-01T08:00:00"),
                                                  "2147483647")},
        {"schedule-longest-repeat.bin", schedulerFile(entry("1", "3162240000", "0000-01-01T00:00:00"), "2")},
        {"schedule-huge-repeat.bin", schedulerFile(entry("1", "9223372036854775807", "2024-05-01T08:00:00"), "2")},
        {"schedule-negative-repeat.bin", schedulerFile(entry("1", "-1", "2024-05-01T08:00:00"), "2")},
        {"schedule-float-id.bin", schedulerFile(entry("1e300", "0", "2024-05-01T08:00:00"), "2")},
        {"schedule-float-next-id.bin", schedulerFile(entry("1", "0", "2024-05-01T08:00:00"), "1e300")},
        {"schedule-last-moment.bin", schedulerFile(entry("7", "60", "9999-12-31T23:59:59"), "8")},
        {"schedule-negative-year.bin", schedulerFile(entry("7", "60", "-999-01-01T00:00:00"), "8")},
        {"schedule-bad-date.bin", schedulerFile(entry("7", "60", "2024-02-30T00:00:00"), "8")},
        {"schedule-not-an-object.bin", std::string(1, '\0') + "[]"},
        {"client-written.bin", std::string(1, '\1') + client},
        {"client-wrong-types.bin", std::string(1, '\1') + R"({"token": 5, "analyticsEvents": [1, null]})"},
        {"client-empty.bin", std::string(1, '\1')},
    };
}

}  // namespace

// Reads the text in two ways, directly with Parse and by way of a tree with ParseObject and
// FromTree, and requires the same verdict and the same record. The reasons for a refusal may
// differ, as only the fact of refusing is compared.
std::string FuzzTargets::RecordParser(const std::uint8_t* data, std::size_t size) {
    return Guarded("record parser", [&]() -> std::string {
        const std::string text = Text(data, size);
        Outcome fast, reference;
        Engine::Result<std::optional<AppData>> read = RecordSerializer::Parse<AppData>(text);
        fast.reads = read.ok();
        if (read) fast.record = std::move(read).value();
        else fast.error = read.reason();
        // The tree reader is not asked about an empty text. The expected answer is fixed here as a
        // successful read without a record, and the fast reader has to match it.
        if (text.empty()) {
            reference.reads = true;
        } else if (const Engine::Result<RecordSerializer::Json> tree = RecordSerializer::ParseObject(text); tree) {
            reference.record = RecordSerializer::FromTree<AppData>(*tree);
            reference.reads = true;
        } else {
            reference.error = tree.reason();
        }
        if (fast.reads != reference.reads)
            return fmt::format("the fast reader {0} a text the reference reader {1}", fast.reads ? "reads" : "refuses",
                               reference.reads ? "reads" : fmt::format("refuses ({0})", reference.error));
        if (!Same(fast.record, reference.record))
            return fmt::format("the readers disagree: fast {0}, reference {1}", Describe(fast.record),
                               Describe(reference.record));
        // The input itself cannot be the yardstick, since spacing, repeated members or wrong types
        // need not survive a read. What the record writes must, so that text is parsed and written
        // once more and compared byte for byte.
        if (fast.record) {
            const std::string written = RecordSerializer::ToJson(*fast.record);
            const auto again = RecordSerializer::Parse<AppData>(written);
            // The order matters: first that the text reads, then that it holds a record, and only
            // then is the record dereferenced.
            if (!again || !*again || RecordSerializer::ToJson(**again) != written)
                return fmt::format("a record read does not read back from what it writes: {0}", written);
        }
        return {};
    });
}

// Sets up a save file and perhaps a backup, works out from each file alone what a load should
// give, and then compares that with the real Load, with the files it leaves behind and with the
// profile listing.
std::string FuzzTargets::FileStore(const std::uint8_t* data, std::size_t size) {
    return Guarded("file store", [&]() -> std::string {
        if (size == 0) return {};
        // Bits 0 and 1 are the layout and bit 2 turns scrambling on; the others are ignored. A
        // mode of 6 is layout 2 with scrambling, and 8 is the same as 0.
        const std::uint8_t mode = data[0];
        const std::string bytes = Text(data + 1, size - 1);
        const bool scrambled = (mode & 4) != 0;
        // 0: the bytes as the save file, no backup; 1: as the save file, a sound backup;
        // 2: a damaged save file, the bytes as the backup; 3: the bytes as both.
        const int layout = mode & 3;

        const fs::path& root = ScratchRoot();
        const fs::path dir = root / "p";
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        FileDataHandler handler(root, kSaveFileName, scrambled);
        const fs::path saveFile = handler.SaveFilePath("p"), backupFile = handler.BackupFilePath("p");

        // The backup has to be in the form this handler reads, so it is scrambled whenever the
        // handler is. It is built once here, because the later comparison needs exactly these
        // bytes.
        const std::string sound = scrambled ? handler.EncryptDecrypt(RecordSerializer::ToJson(Chart(2)))
                                            : RecordSerializer::ToJson(Chart(2));
        // The damaged text stays plain even in scrambled mode. That is fine for the prediction,
        // which is taken from reading these very bytes and does not presume that they fail.
        const std::string save = layout == 2 ? DamagedFile() : bytes;
        std::optional<std::string> backup;
        if (layout == 1) backup = sound;
        if (layout >= 2) backup = bytes;

        // What the files allow, read one by one without touching the profile's directory.
        auto outcome = [&](const std::string& fileBytes) {
            Outcome o;
            const fs::path scratch = root / "scratch";
            WriteFile(scratch, fileBytes);
            // This is the handler's own reader, so the target tests how Load chooses between the
            // files and not how a single file is parsed; RecordParser covers the parsing.
            auto read = handler.ReadFile(scratch);
            o.reads = read.ok();
            if (read) o.record = std::move(read).value();
            else o.error = read.reason();
            return o;
        };
        const Outcome ofSave = outcome(save);
        const std::optional<Outcome> ofBackup = backup ? std::optional<Outcome>(outcome(*backup)) : std::nullopt;

        WriteFile(saveFile, save);
        if (backup) WriteFile(backupFile, *backup);
        const auto loaded = handler.Load("p", true);

        // A save file that reads as empty beside a backup was lost: the backup is rolled back.
        const bool rollsBack = !ofSave.reads || (!ofSave.record && backup);
        // Stays empty when neither file gives a record. For example, empty bytes in layout 1 read
        // without a record beside a backup, so the two-row chart is expected; the same bytes in
        // layout 0 have no backup, so nothing is expected.
        std::optional<AppData> expected;
        if (!rollsBack) expected = ofSave.record;
        else if (ofBackup && ofBackup->reads) expected = ofBackup->record;
        if (!Same(loaded, expected))
            return fmt::format(
                "layout {0}, scrambled {1}: the load gave {2} where the files allow {3} (save file: "
                "{4}; backup: {5})",
                layout, scrambled, Describe(loaded), Describe(expected), ofSave.reads ? "reads" : ofSave.error,
                !ofBackup         ? "none"
                : ofBackup->reads ? "reads"
                                  : ofBackup->error);
        // The save file must match the backup byte for byte even when the backup does not read
        // either, since the condition asks only that a backup exists.
        if (rollsBack && backup && ReadBytes(saveFile) != *backup)
            return fmt::format("layout {0}: after the rollback the save file is not the backup", layout);
        // Without a backup both sides are empty, so this also catches a load that writes content
        // into a backup of its own.
        if (ReadBytes(backupFile) != backup.value_or(std::string()))
            return fmt::format("layout {0}: the load changed the backup", layout);

        // The listing sees the profile exactly when a load gives it.
        const bool listed = handler.LoadAllProfiles().Contains("p");
        // The profile is loaded again instead of reusing the first result, so the listing is
        // compared with the files as they stand after a possible rollback.
        if (listed != handler.Load("p", true).has_value())
            return fmt::format("layout {0}: the listing and the load disagree about the profile", layout);
        return {};
    });
}

std::string FuzzTargets::SettingsStore(const std::uint8_t* data, std::size_t size) {
    using Engine::Settings;
    return Guarded("settings store", [&]() -> std::string {
        const std::string bytes = Text(data, size);
        // The file must be in place and the home set before Reload, which is the step under test.
        const fs::path home = FreshDir("settings-home");
        const fs::path file = home / "settings.json";
        WriteFile(file, bytes);
        HomeAt at(home);
        Settings::Reload();
        const std::vector<fs::path> after = Entries(home);
        // Whether the file is still there tells which way the store went: kept means it was
        // accepted, gone means it was refused. Each way has its own rules below.
        if (fs::exists(file)) {
            if (after.size() != 1 || ReadBytes(file) != bytes)
                return "a settings file that reads was changed by reading it";
            // What the store writes reads back as the same store.
            Settings::Save();
            // The first save may differ from the input, for instance in spacing or repeated keys.
            // So the store's own output is the reference, and a reload followed by a second save
            // must reproduce it.
            const std::string written = ReadBytes(file);
            Settings::Reload();
            Settings::Save();
            if (ReadBytes(file) != written)
                return fmt::format("the settings do not read back from what they write: {0}", written);
            return {};
        }
        // The count is tested first, so the first entry exists when its name is read. The name is
        // matched by its beginning because more text follows the prefix.
        if (after.size() != 1 || after[0].filename().string().rfind("settings.json.damaged-", 0) != 0)
            return "a settings file that does not read was not set aside as one damaged file";
        if (ReadBytes(after[0]) != bytes) return "the file set aside is not the file that was there";
        // Saving shows what the store holds after the refusal: with no settings left from the
        // damaged file it writes just an empty object and a newline.
        Settings::Save();
        if (ReadBytes(file) != "{}\n") return "after a damaged file the store did not start empty: " + ReadBytes(file);
        return {};
    });
}

std::string FuzzTargets::DeviceFiles(const std::uint8_t* data, std::size_t size) {
    using Engine::LocalDateTime;
    using Engine::LocalFirebaseClient;
    using Engine::LocalNotificationScheduler;
    return Guarded("device files", [&]() -> std::string {
        if (size == 0) return {};
        // Only the lowest bit counts, so an even first byte means the scheduler and an odd one the
        // client.
        const bool scheduler = (data[0] & 1) == 0;
        const std::string bytes = Text(data + 1, size - 1);
        const fs::path dir = FreshDir("device");
        const fs::path file = dir /
                              (scheduler ? LocalNotificationScheduler::kFileName : LocalFirebaseClient::kFileName);
        WriteFile(file, bytes);
        // Has to run right after the service is constructed. Later calls can write the file anew,
        // and its presence would then pass for a file that was accepted.
        auto setAside = [&]() -> std::string {
            if (fs::exists(file)) return {};
            if (!fs::exists(file.string() + ".damaged")) return "the file vanished without being set aside";
            if (ReadBytes(file.string() + ".damaged") != bytes)
                return "the file set aside is not the file that was there";
            return {};
        };
        if (!scheduler) {
            // Declared outside the block so that it outlives the first client. That client is
            // destroyed before the second one opens the file, so what the second one knows can
            // only come from disk.
            std::string token;
            {
                LocalFirebaseClient client(file, {});
                if (auto fault = setAside(); !fault.empty()) return fault;
                token = client.token();
                client.LogEvent("fuzz_event");
            }
            LocalFirebaseClient again(file, {});
            // The list is tested for being empty before its last entry is read. The event must be
            // the newest one, after whatever events the input already held.
            if (again.token() != token || again.events().empty() || again.events().back() != "fuzz_event")
                return "the push-messaging client did not keep what it was told across a restart";
            return {};
        }

        LocalNotificationScheduler s(file);
        if (auto fault = setAside(); !fault.empty()) return fault;
        // The input may define no channels at all, so the one used below is registered first.
        s.RegisterChannel({"fuzz_channel", "Fuzz", "", 3});
        Engine::Notification n;
        n.title = "Give Stars!";
        n.fireTime = LocalDateTime::FromParts(2024, 5, 8, 8, 0);
        n.repeatInterval = 86400;
        // A snapshot taken before scheduling, so that the new id can be checked against the ids
        // that came from the file. A file whose nextId is already in use, or is the largest int,
        // must still lead to a positive id that no entry has.
        const auto before = s.Scheduled();
        const int id = s.Schedule(n, "fuzz_channel");
        if (id <= 0) return fmt::format("a new notification got the id {0}", id);
        for (const auto& e : before)
            if (e.id == id) return fmt::format("a new notification got the id {0} of one in the file", id);
        // Due checks at the present, at the end of the file's calendar and past it.
        for (const auto& now :
             {LocalDateTime::FromParts(2024, 5, 9, 8, 0), LocalDateTime::FromParts(9999, 12, 31, 23, 59, 59),
              LocalDateTime::FromSeconds(INT64_MAX)})
            s.CheckDue(now);
        // The due checks may have moved the next fire times. The file keeps them as text, so each
        // must be one that Parse accepts, or the entry could not be read back at the next start.
        for (const auto& e : s.Scheduled())
            if (!LocalDateTime::Parse(e.nextFireTime.ToString()))
                return "a next fire time cannot be written to the file: " + Describe({e});
        // Taken after the last change. The first scheduler is still alive when the second opens
        // the file, so the state must already be on disk without waiting for a destructor.
        const auto state = s.Scheduled();
        LocalNotificationScheduler again(file);
        if (Describe(again.Scheduled()) != Describe(state))
            return fmt::format("the scheduler's file does not read back: {0} became {1}", Describe(state),
                               Describe(again.Scheduled()));
        return {};
    });
}

namespace {

using Larkspur::DataPersistence::ArchivedWeek;
using Larkspur::DataPersistence::WeekHistory;
using Archive = Larkspur::DataPersistence::WeekArchive;

// What a read history must hold, whatever the text was.
std::string CheckHistory(const WeekHistory& h) {
    if (h.weeks.size() > Archive::kMaxWeeks) return fmt::format("{0} weeks kept past the cap", h.weeks.size());
    for (const ArchivedWeek& w : h.weeks) {
        if (w.rows.size() > Archive::kMaxRows)
            return fmt::format("a week of {0} rows kept past the cap", w.rows.size());
        // A week may begin and end at the same moment. As began is never later than ended, the
        // upper year limit tested next holds for both.
        if (w.began > w.ended) return "a week that ends before it begins";
        if (w.ended.Year() < Archive::kMinYear || w.ended.Year() > Archive::kMaxYear) return "a date out of range";
        if (w.goalAmount < 0 || w.starsGiven < 0 || w.starsGiven > w.Slots()) return "counts out of range";
        // The flag must follow from the counts and not from what the text claims. A goal of 10
        // with 10 stars is reached; a goal of 0 is not, however many stars there are.
        if (w.goalReached != (w.goalAmount > 0 && w.starsGiven >= w.goalAmount))
            return "reached disagrees with the count";
        // The cap is in bytes, so a text with multi-byte characters reaches it with fewer
        // characters.
        if (w.goalReward.size() > Archive::kMaxTextBytes) return "a text kept past the cap";
        for (const auto& r : w.rows)
            if (r.taskName.size() > Archive::kMaxTextBytes || r.taskId.size() > Archive::kMaxTextBytes)
                return "a text kept past the cap";
    }
    // As in RecordParser, the round trip starts from the history's own output, since the input may
    // have held values that were dropped or corrected.
    const std::string text = Archive::Serialize(h);
    const auto again = Archive::Parse(text);
    if (!again) return "a written history does not read: " + again.reason();
    if (Archive::Serialize(*again) != text) return "a read history does not write back to itself";
    return {};
}

// Drops the reason for a refusal. An empty result means the text does not read, which is different
// from a history that reads and has no weeks.
std::optional<WeekHistory> TryParse(const std::string& text) {
    Engine::Result<WeekHistory> read = Archive::Parse(text);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

}  // namespace

std::string FuzzTargets::WeekArchive(const std::uint8_t* data, std::size_t size) {
    return Guarded("week archive", [&]() -> std::string {
        if (size == 0) return {};
        // Layout 0 is the bytes as the archive with no backup, 1 adds a sound backup, and 2 puts
        // the bytes in the backup beside a damaged archive. The remainder makes every first byte
        // valid: 4 is layout 1.
        const int layout = data[0] % 3;
        const std::string bytes = Text(data + 1, size - 1);
        const auto parsed = TryParse(bytes);
        if (parsed)
            if (auto fault = CheckHistory(*parsed); !fault.empty()) return fault;
        // The fast reader and the reference reader read the same texts alike.
        std::optional<WeekHistory> reference;
        // Both readers must agree on whether the text reads and, if it does, on the history,
        // compared by what it serializes to.
        if (Engine::Result<WeekHistory> read = Archive::ParseReference(bytes)) reference = std::move(read).value();
        if (parsed.has_value() != reference.has_value()) return "the two readers disagree on whether the text reads";
        if (parsed && Archive::Serialize(*parsed) != Archive::Serialize(*reference))
            return "the two readers read different weeks";

        const fs::path dir = ScratchRoot() / "weeks";
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        const Archive archive(dir);
        // One week is enough to tell a rollback in layout 1 from a start with an empty history,
        // which would otherwise give the same result.
        WeekHistory sound;
        ArchivedWeek kept;
        kept.ended = Engine::LocalDateTime::FromParts(2026, 12, 14, 8);
        kept.began = kept.ended.AddDays(-7);
        kept.goalAmount = 2;
        sound.weeks.push_back(kept);
        const std::string soundText = Archive::Serialize(sound);
        if (layout == 2) {
            // The array and the object are never closed, so this cannot be read as JSON.
            WriteFile(archive.FilePath(), "{\"weeks\": [");
            WriteFile(archive.BackupPath(), bytes);
        } else {
            WriteFile(archive.FilePath(), bytes);
            if (layout == 1) WriteFile(archive.BackupPath(), soundText);
        }
        // Both files are read before the load, because a rollback overwrites the archive and the
        // prediction needs the bytes it had at the start.
        const std::string mainBytes = ReadBytes(archive.FilePath());
        const std::string backupBytes = fs::exists(archive.BackupPath()) ? ReadBytes(archive.BackupPath()) : "";
        const WeekHistory loaded = archive.Load();
        const auto fromMain = TryParse(mainBytes);
        const auto fromBackup = fs::exists(archive.BackupPath()) ? TryParse(backupBytes) : std::nullopt;
        // The archive wins if it reads, then the backup if that reads, and otherwise an empty
        // history is expected. Unlike in FileStore, an archive that reads but holds nothing does
        // not call for the backup.
        const std::string want = fromMain     ? Archive::Serialize(*fromMain)
                                 : fromBackup ? Archive::Serialize(*fromBackup)
                                              : Archive::Serialize(WeekHistory{});
        if (Archive::Serialize(loaded) != want) return "the load did not give what the files allow";
        if (!fromMain && fromBackup && ReadBytes(archive.FilePath()) != backupBytes)
            return "the rollback did not leave the backup's bytes as the archive";

        ArchivedWeek next = kept;
        // The check below expects this week at the back of the list, so it is dated far ahead of
        // ordinary weeks. Appending after the load also tests that an archive which started out
        // damaged can be written again.
        next.ended = Engine::LocalDateTime::FromParts(2999, 12, 21, 8);
        next.began = next.ended.AddDays(-7);
        if (!archive.Append(next)) return "a week could not be appended";
        const WeekHistory after = archive.Load();
        if (after.weeks.empty() || !(after.weeks.back().ended == next.ended))
            return "the appended week is not the newest";
        return {};
    });
}

// The list is built on the first call and the same one is returned from then on. Seeds compares
// the names as text, so a target added here needs a branch there under the same name or it gets no
// seeds.
const std::vector<FuzzTargets::Target>& FuzzTargets::All() {
    static const std::vector<Target> targets{{"record_parser", &FuzzTargets::RecordParser},
                                             {"file_store", &FuzzTargets::FileStore},
                                             {"settings_store", &FuzzTargets::SettingsStore},
                                             {"device_files", &FuzzTargets::DeviceFiles},
                                             {"week_archive", &FuzzTargets::WeekArchive}};
    return targets;
}

std::vector<std::pair<std::string, std::string>> FuzzTargets::Seeds(std::string_view target) {
    const std::string chart = RecordSerializer::ToJson(Chart(17));
    const std::string manage = RecordSerializer::ToJson(Manage());
    const std::string empty = RecordSerializer::ToJson(AppData{});
    FileDataHandler scrambler(ScratchRoot(), kSaveFileName, true);
    const std::string scrambledChart = scrambler.EncryptDecrypt(chart);
    std::string flipped = chart;
    // The exclusive or changes four bits, so the byte always differs while the length stays the
    // same: an a (0x61) becomes a 4 (0x34).
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    // Pairs of a file name and its text. Some are sound JSON with the wrong content: big-numbers
    // has 2 to the power of 64, one more than 64 unsigned bits hold, and a goal one below the
    // smallest 32-bit int. Each name must end in .json, because the file store seeds cut off five
    // characters.
    const std::string texts[][2] = {
        {"manage.json", manage},
        {"chart.json", chart},
        {"empty-record.json", empty},
        {"scrambled-chart.json", scrambledChart},
        {"torn-chart.json", chart.substr(0, chart.size() / 3)},
        {"flipped-byte.json", flipped},
        {"bom-chart.json", "\xEF\xBB\xBF" + chart},
        {"other-types.json",
         R"({"lastUpdated": "soon", "goalAmount": 99999999999, "addedTasksList": [1, 2], "profileName": null,)"
         R"( "createdTasksList": [{"taskId": 7, "mondayStar": "yes"}], "areDefaultTasksAdded": 1})"},
        {"repeated-members.json", R"({"profileName": "a", "profileName": 3, "goalAmount": 5, "goalAmount": 6})"},
        {"big-numbers.json",
         R"({"lastUpdated": 18446744073709551616, "goalAmount": -2147483649, "profileIconId": 1e3})"},
        {"deep.json", std::string(70, '[') + std::string(70, ']')},
        {"not-an-object.json", "[{\"profileId\": \"1\"}]"},
    };
    std::vector<std::pair<std::string, std::string>> out;
    if (target == "record_parser") {
        // This target has no selector byte, so the texts go in as they are.
        for (const auto& t : texts) out.emplace_back(t[0], t[1]);
    } else if (target == "file_store") {
        // The first byte is the layout (see FileStore): every text as the save file alone and as
        // the backup of a damaged save file; a sound and a torn chart in the other layouts.
        for (const auto& t : texts) {
            const std::string name = std::string(t[0]).substr(0, std::string(t[0]).size() - 5);
            const bool scramble = name == "scrambled-chart";
            for (int layout = 0; layout < 4; ++layout) {
                // Layouts 1 and 3 are kept for two of the twelve texts, which makes 12 × 2 + 2 × 2
                // = 28 seeds, and the one after the loop is the 29th.
                if ((layout == 1 || layout == 3) && name != "chart" && name != "torn-chart") continue;
                // Packs the byte the way FileStore takes it apart: the scrambled chart in layout 2
                // gives 2 | 4 = 6.
                const char mode = static_cast<char>(layout | (scramble ? 4 : 0));
                out.emplace_back(fmt::format("{0}.layout{1}.bin", name, layout), std::string(1, mode) + t[1]);
            }
        }
        // The mode byte alone: an empty save file beside a sound backup, the case in which a save
        // that reads without a record must be rolled back.
        out.emplace_back("empty-save.layout1.bin", std::string(1, '\x01'));
    } else if (target == "settings_store") {
        out = SettingsSeeds();
    } else if (target == "device_files") {
        out = DeviceSeeds();
    } else if (target == "week_archive") {
        WeekHistory history;
        history.since = Engine::LocalDateTime::FromParts(2026, 3, 1, 10);
        for (int i = 0; i < 3; ++i) {
            ArchivedWeek w;
            // Gives weeks ending on 7, 14 and 21 December, each beginning where the one before
            // ends.
            w.ended = Engine::LocalDateTime::FromParts(2026, 12, 7 + 7 * i, 8, 30);
            w.began = w.ended.AddDays(-7);
            w.goalAmount = 10;
            // Only the middle week has a reward, so the seed covers both an empty text and one
            // with a four-byte character.
            w.goalReward = i == 1 ? "Zoo \xF0\x9F\xA6\x81" : "";
            for (int r = 0; r < 17; ++r)
                w.rows.push_back({fmt::format("e016dbcc-7a9e-4b54-a6ba-1107{0}", 10000000 + r),
                                  "Brush my teeth",
                                  r + 1,
                                  "14A3FAFF",
                                  {r % 2 == 0, true, false, i == 2, false, false, r % 3 == 0}});
            history.weeks.push_back(w);
        }
        const std::string weeks = Archive::Serialize(history);
        // Hides the outer list of the same name within this branch. These names carry no
        // extension, so they are used whole.
        const std::string texts[][2] = {
            {"weeks", weeks},
            {"torn", weeks.substr(0, weeks.size() / 2)},
            {"empty", Archive::Serialize(WeekHistory{})},
            {"wrong-types",
             R"({"since":7,"weeks":[null,3,"x",{"ended":null},{"ended":"2026-12-21T08:00:00","began":5,)"
             R"("goalAmount":"ten","goalReward":[1],"rows":[null,{"taskId":4,"days":"yes"},{"days":[1,true,null]}]}]})"},
            {"dates-out-of-range",
             R"({"weeks":[{"ended":"0000-01-01T00:00:00"},{"ended":"2026-13-40T99:00:00"},)"
             R"({"ended":"99999-01-01T00:00:00"},{"ended":"2026-12-21T08:00:00","began":"3000-01-01T00:00:00"}]})"},
            {"numbers", R"({"weeks":[{"ended":"2026-12-21T08:00:00","goalAmount":-5,"starsGiven":1e300,)"
                        R"("rows":[{"taskIconId":18446744073709551616},{"taskIconId":-1}]}]})"},
            {"not-weeks", R"({"weeks":{}})"},
            {"deep", R"({"weeks":[)" + std::string(60, '[') + std::string(60, ']') + "]}"},
        };
        // Each of the eight texts is used in layout 0, and weeks and torn also in 1 and 2, which
        // makes 12 seeds. The layout is below 3, so it comes through the remainder in WeekArchive
        // unchanged.
        for (const auto& t : texts)
            for (int layout = 0; layout < 3; ++layout)
                if (layout == 0 || std::string(t[0]) == "weeks" || std::string(t[0]) == "torn")
                    out.emplace_back(fmt::format("{0}.layout{1}.bin", t[0], layout),
                                     std::string(1, static_cast<char>(layout)) + t[1]);
    }
    // A target name that matches no branch gives an empty list, not an error.
    return out;
}

}  // namespace Fuzz
