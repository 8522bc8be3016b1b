#include "fuzz/FuzzTargets.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "app/persistence/AppData.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/tasks/GenerateDefaultTasks.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"

namespace Fuzz {

namespace fs = std::filesystem;
using Engine::RecordFormatError;
using Engine::RecordSerializer;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::Tasks::Task;

namespace {

constexpr const char* kSaveFileName = "data.json";

std::string Text(const std::uint8_t* data, std::size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

std::string Describe(const std::optional<AppData>& record) {
    return record ? RecordSerializer::ToJson(*record) : std::string("nothing");
}

bool Same(const std::optional<AppData>& a, const std::optional<AppData>& b) {
    return a.has_value() == b.has_value() && (!a || RecordSerializer::ToJson(*a) == RecordSerializer::ToJson(*b));
}

// Either a record (or nothing, for empty text) or the reason it does not read.
struct Outcome {
    bool reads = false;
    std::optional<AppData> record;
    std::string error;
};

// Runs `fn`, turning any exception but the expected kind into a fault description.
template <typename F>
std::string Guarded(const char* target, F&& fn) {
    try {
        return fn();
    } catch (const std::exception& ex) {
        return fmt::format("{0}: an exception escaped: {1}", target, ex.what());
    } catch (...) {
        return fmt::format("{0}: an exception that is not a std::exception escaped", target);
    }
}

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
    static const std::string damaged = RecordSerializer::ToJson(Chart(3)).substr(0, 200);
    return damaged;
}

// The scratch home of this process: in memory when the system has a memory file system, so
// the store's flushes cost nothing.
const fs::path& ScratchRoot() {
    static const fs::path root = [] {
        Engine::Log::SetConsole(false);
        std::error_code ec;
        fs::path base = fs::exists("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / fmt::format("larkspur-fuzz-{0}", ::getpid());
        // The fuzzer may end without running exit handlers: homes of processes that are gone
        // are cleared here.
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("larkspur-fuzz-", 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + 14, nullptr, 10);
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

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string FuzzTargets::RecordParser(const std::uint8_t* data, std::size_t size) {
    return Guarded("record parser", [&]() -> std::string {
        const std::string text = Text(data, size);
        Outcome fast, reference;
        try {
            fast.record = RecordSerializer::FromJson<AppData>(text);
            fast.reads = true;
        } catch (const RecordFormatError& ex) {
            fast.error = ex.what();
        }
        try {
            if (!text.empty()) reference.record = RecordSerializer::FromTree<AppData>(RecordSerializer::ParseObject(text));
            reference.reads = true;
        } catch (const RecordFormatError& ex) {
            reference.error = ex.what();
        }
        if (fast.reads != reference.reads)
            return fmt::format("the fast reader {0} a text the reference reader {1}", fast.reads ? "reads" : "refuses",
                               reference.reads ? "reads" : fmt::format("refuses ({0})", reference.error));
        if (!Same(fast.record, reference.record))
            return fmt::format("the readers disagree: fast {0}, reference {1}", Describe(fast.record),
                               Describe(reference.record));
        if (fast.record) {
            const std::string written = RecordSerializer::ToJson(*fast.record);
            const auto again = RecordSerializer::FromJson<AppData>(written);
            if (!again || RecordSerializer::ToJson(*again) != written)
                return fmt::format("a record read does not read back from what it writes: {0}", written);
        }
        return {};
    });
}

std::string FuzzTargets::FileStore(const std::uint8_t* data, std::size_t size) {
    return Guarded("file store", [&]() -> std::string {
        if (size == 0) return {};
        const std::uint8_t mode = data[0];
        const std::string bytes = Text(data + 1, size - 1);
        const bool scrambled = (mode & 4) != 0;
        // 0: the bytes as the save file, no backup; 1: as the save file, a sound backup;
        // 2: a damaged save file, the bytes as the backup; 3: the bytes as both.
        const int layout = mode & 3;

        const fs::path root = ScratchRoot();
        const fs::path dir = root / "p";
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        FileDataHandler handler(root, kSaveFileName, scrambled);
        const fs::path saveFile = handler.SaveFilePath("p"), backupFile = handler.BackupFilePath("p");

        const std::string sound =
            scrambled ? handler.EncryptDecrypt(RecordSerializer::ToJson(Chart(2))) : RecordSerializer::ToJson(Chart(2));
        const std::string save = layout == 2 ? DamagedFile() : bytes;
        std::optional<std::string> backup;
        if (layout == 1) backup = sound;
        if (layout >= 2) backup = bytes;

        // What the files allow, read one by one without touching the profile's directory.
        auto outcome = [&](const std::string& fileBytes) {
            Outcome o;
            const fs::path scratch = root / "scratch";
            WriteFile(scratch, fileBytes);
            try {
                o.record = handler.ReadFile(scratch);
                o.reads = true;
            } catch (const std::runtime_error& ex) {
                o.error = ex.what();
            }
            return o;
        };
        const Outcome ofSave = outcome(save);
        const std::optional<Outcome> ofBackup = backup ? std::optional<Outcome>(outcome(*backup)) : std::nullopt;

        WriteFile(saveFile, save);
        if (backup) WriteFile(backupFile, *backup);
        const auto loaded = handler.Load("p", true);

        // A save file that reads as empty beside a backup was lost: the backup is rolled back.
        const bool rollsBack = !ofSave.reads || (!ofSave.record && backup);
        std::optional<AppData> expected;
        if (!rollsBack) expected = ofSave.record;
        else if (ofBackup && ofBackup->reads) expected = ofBackup->record;
        if (!Same(loaded, expected))
            return fmt::format("layout {0}, scrambled {1}: the load gave {2} where the files allow {3} (save file: "
                               "{4}; backup: {5})",
                               layout, scrambled, Describe(loaded), Describe(expected),
                               ofSave.reads ? "reads" : ofSave.error,
                               !ofBackup ? "none" : ofBackup->reads ? "reads" : ofBackup->error);
        if (rollsBack && backup && ReadBytes(saveFile) != *backup)
            return fmt::format("layout {0}: after the rollback the save file is not the backup", layout);
        if (ReadBytes(backupFile) != backup.value_or(std::string()))
            return fmt::format("layout {0}: the load changed the backup", layout);

        // The listing sees the profile exactly when a load gives it.
        const bool listed = handler.LoadAllProfiles().Contains("p");
        if (listed != handler.Load("p", true).has_value())
            return fmt::format("layout {0}: the listing and the load disagree about the profile", layout);
        return {};
    });
}

const std::vector<FuzzTargets::Target>& FuzzTargets::All() {
    static const std::vector<Target> targets{{"record_parser", &FuzzTargets::RecordParser},
                                             {"file_store", &FuzzTargets::FileStore}};
    return targets;
}

std::vector<std::pair<std::string, std::string>> FuzzTargets::Seeds(std::string_view target) {
    const std::string chart = RecordSerializer::ToJson(Chart(17));
    const std::string manage = RecordSerializer::ToJson(Manage());
    const std::string empty = RecordSerializer::ToJson(AppData{});
    FileDataHandler scrambler(ScratchRoot(), kSaveFileName, true);
    const std::string scrambledChart = scrambler.EncryptDecrypt(chart);
    std::string flipped = chart;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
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
        {"big-numbers.json", R"({"lastUpdated": 18446744073709551616, "goalAmount": -2147483649, "profileIconId": 1e3})"},
        {"deep.json", std::string(70, '[') + std::string(70, ']')},
        {"not-an-object.json", "[{\"profileId\": \"1\"}]"},
    };
    std::vector<std::pair<std::string, std::string>> out;
    if (target == "record_parser") {
        for (const auto& t : texts) out.emplace_back(t[0], t[1]);
    } else if (target == "file_store") {
        // The first byte is the layout (see FileStore): every text as the save file alone and as
        // the backup of a damaged save file; a sound and a torn chart in the other layouts.
        for (const auto& t : texts) {
            const std::string name = std::string(t[0]).substr(0, std::string(t[0]).size() - 5);
            const bool scramble = name == "scrambled-chart";
            for (int layout = 0; layout < 4; ++layout) {
                if ((layout == 1 || layout == 3) && name != "chart" && name != "torn-chart") continue;
                const char mode = static_cast<char>(layout | (scramble ? 4 : 0));
                out.emplace_back(fmt::format("{0}.layout{1}.bin", name, layout), std::string(1, mode) + t[1]);
            }
        }
        out.emplace_back("empty-save.layout1.bin", std::string(1, '\x01'));
    }
    return out;
}

}  // namespace Fuzz
