// larkspur-data: a family's save data from the command line, read through the app's own file
// store with the app's own settings, so it sees exactly what the app sees.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/store/Log.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::DataPersistence::PersistenceConfig;

constexpr const char* kUsage =
    "usage: larkspur-data [--home DIR] COMMAND\n"
    "  where      the home, the persistent data directory and the save file name\n"
    "  list       one line per profile: id, name, last saved, chart rows, catalogue tasks\n"
    "  show ID    the profile's record as the app loads it (a damaged file is rolled back)\n"
    "  check      reads every save file and backup without changing anything\n";

// The file store reports through the log; the tool passes those lines on to stderr.
class LogToStderr {
public:
    LogToStderr() { Log::SetConsole(false); }
    ~LogToStderr() { Flush(); }
    void Flush() {
        for (const auto& e : capture_.Entries())
            std::cerr << '[' << Engine::LogLevelName(e.level) << "] " << e.message << '\n';
        capture_.Clear();
    }

private:
    Log::Capture capture_;
};

FileDataHandler MakeHandler() {
    return FileDataHandler(Engine::Paths::PersistentDataPath(), std::string(PersistenceConfig::kSaveFileName),
                           PersistenceConfig::kUseEncryption);
}

int Where() {
    std::cout << "home=" << Engine::Paths::Home().string() << '\n'
              << "data=" << Engine::Paths::PersistentDataPath().string() << '\n'
              << "file=" << PersistenceConfig::kSaveFileName << '\n';
    return 0;
}

int List() {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const auto profiles = handler.LoadAllProfiles();
    log.Flush();
    for (const auto& [id, data] : profiles) {
        std::cout << fmt::format("{0}\t{1}\t{2}\t{3}\t{4}\n", id, data.profileName,
                                 PackedDate::Format(data.lastUpdated),
                                 data.addedTasksList ? data.addedTasksList->size() : 0,
                                 data.createdTasksList ? data.createdTasksList->size() : 0);
    }
    return 0;
}

int Show(const std::string& profileId) {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const auto data = handler.Load(profileId, true);
    log.Flush();
    if (!data) {
        std::cerr << "No record could be loaded for profile: " << profileId << '\n';
        return 1;
    }
    std::cout << Engine::RecordSerializer::ToJson(*data) << '\n';
    return 0;
}

int Check() {
    LogToStderr log;
    FileDataHandler handler = MakeHandler();
    const fs::path root = Engine::Paths::PersistentDataPath();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        if (fs::exists(root, ec)) {
            std::cout << root.string() << "\tnot a directory\n";
            return 1;
        }
        return 0;  // nothing saved yet
    }
    int bad = 0;
    auto report = [&](const fs::path& file, const std::string& why) {
        std::cout << file.string() << '\t' << why << '\n';
        ++bad;
    };
    try {
        for (const auto& entry : fs::directory_iterator(root)) {
            std::error_code typeError;
            if (!entry.is_directory(typeError)) continue;
            const std::string id = entry.path().filename().string();
            const fs::path saveFile = handler.SaveFilePath(id);
            const fs::path backup = handler.BackupFilePath(id);
            if (!fs::exists(saveFile, ec) && !fs::exists(backup, ec)) continue;  // not a profile
            for (const fs::path& file : {saveFile, backup}) {
                if (!fs::exists(file, ec)) {
                    report(file, "missing");
                    continue;
                }
                try {
                    if (!handler.ReadFile(file)) report(file, "empty");
                } catch (const std::exception& ex) {
                    std::string why = ex.what();
                    for (char& c : why)
                        if (c == '\n' || c == '\t') c = ' ';
                    report(file, why);
                }
            }
        }
    } catch (const std::exception& ex) {
        report(root, ex.what());
    }
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::optional<std::string> home = Engine::Paths::HomeArgument(args);
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home") {
            ++i;
            continue;
        }
        if (args[i].rfind("--home=", 0) == 0) continue;
        rest.push_back(args[i]);
    }
    if (args.size() && args.back() == "--home" && !home) {
        std::cerr << "--home needs a directory\n" << kUsage;
        return 2;
    }
    Engine::Paths::SetHome(Engine::Paths::ResolveHome(home));

    if (rest.size() == 1 && rest[0] == "where") return Where();
    if (rest.size() == 1 && rest[0] == "list") return List();
    if (rest.size() == 2 && rest[0] == "show") return Show(rest[1]);
    if (rest.size() == 1 && rest[0] == "check") return Check();
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
