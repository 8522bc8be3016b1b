#pragma once
// A family's home for a benchmark: a folder of its own under the temp folder, made the app's
// home, its records written as the app writes them (save file and backup) without flushing, the
// first start's guide done; removed with it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
    // The manage record with this catalogue and the parent's PIN (in the clear, as an older
    // version kept it: it still matches).
    void PutManage(const std::string& pin, const std::vector<Larkspur::Tasks::Task>& catalogue) const {
        Larkspur::DataPersistence::AppData manage;
        manage.appVersion = "0.1.0";
        manage.loginPin = pin;
        manage.profileId = manage.profileName = "manage";
        manage.addedTasksList = std::make_shared<std::vector<Larkspur::Tasks::Task>>();
        manage.createdTasksList = std::make_shared<std::vector<Larkspur::Tasks::Task>>(catalogue);
        manage.areDefaultTasksAdded = true;
        Put("manage", manage);
    }
    // Chart `i` ("Child i") as this version saves it: its place in the list, an icon, a colour, a
    // goal of 40 and these rows.
    static Larkspur::DataPersistence::AppData Chart(int i, const std::vector<Larkspur::Tasks::Task>& rows) {
        Larkspur::DataPersistence::AppData chart;
        chart.appVersion = "0.1.0";
        chart.profileId = std::to_string(i);
        chart.profileName = fmt::format("Child {0}", i);
        chart.chartOrder = i;
        chart.profileIconId = 1 + i % 30;
        chart.profileColourId = "FFB3C7FF";
        chart.goalAmount = 40;
        chart.addedTasksList = std::make_shared<std::vector<Larkspur::Tasks::Task>>(rows);
        chart.createdTasksList = std::make_shared<std::vector<Larkspur::Tasks::Task>>();
        return chart;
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
