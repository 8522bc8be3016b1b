#pragma once
// A family's home for a benchmark: a folder of its own under the temp folder, made the app's
// home, its records written as the app writes them (save file and backup) without flushing, the
// first start's guide done; removed with it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <fmt/format.h>

#include "app/persistence/AppData.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/store/Paths.h"
#include "engine/store/RecordSerializer.h"
#include "engine/store/Settings.h"

namespace BenchSupport {

inline void WritePlain(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class BenchHome {
public:
    // `kind` names the folder ("larkspur-KIND-PID-RANDOM").
    explicit BenchHome(const std::string& kind) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / fmt::format("larkspur-{0}-{1}-{2}", kind, ::getpid(), rd());
        Engine::Paths::SetHome(path_);
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The record's save file and its backup, as a save leaves them.
    void Put(const std::string& id, const Larkspur::DataPersistence::AppData& record) const {
        const std::filesystem::path dir = Engine::Paths::PersistentDataPath() / id;
        const std::string file(Larkspur::DataPersistence::PersistenceConfig::kSaveFileName);
        std::filesystem::create_directories(dir);
        const std::string bytes = Engine::RecordSerializer::ToJson(record);
        WritePlain(dir / file, bytes);
        WritePlain(dir / (file + ".bak"), bytes);
    }
    // The settings of a home whose first start is over: the guide ran, the manage record made.
    static void FirstStartDone() {
        Engine::Settings::Reload();
        Engine::Settings::SetInt("hasGuideRan", 1);
        Engine::Settings::SetInt("isManageProfCreated", 1);
        Engine::Settings::Save();
    }

private:
    std::filesystem::path path_;
};

}  // namespace BenchSupport
