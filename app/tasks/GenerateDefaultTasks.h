#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/persistence/IDataPersistence.h"
#include "app/tasks/Task.h"
#include "engine/core/Component.h"

namespace Larkspur::Tasks {

// Puts the built-in default tasks into the catalogue once, the first time the app runs with the
// manage profile loaded, and records that in the manage record's areDefaultTasksAdded.
class GenerateDefaultTasks : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    struct DefaultTask {
        std::string_view taskId;
        std::string_view taskName;
        std::string_view taskColourId;
        int taskIconId;
        bool isPremium;
    };
    // The default tasks, in the order they are added.
    static const std::array<DefaultTask, 17> kDefaultTasks;
    // A task's name as shown: a default task still under its stored English name in the language
    // in use, any other name as it was typed. The records keep the stored name either way.
    static std::string ShownName(std::string_view taskId, const std::string& taskName);

    // The catalogue: after a load of the manage profile, that record's very list.
    std::shared_ptr<std::vector<Task>> tasksList = std::make_shared<std::vector<Task>>();
    bool areDefaultTasksCreated = false;

    void OnStart() override;
    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::ManageRecord(); }

    void CreateDefaultTasks();
    void CreateAndAddDefaultTask(const std::string& taskId, const std::string& taskName,
                                 const std::string& taskColourId, int taskIconId, bool isPremium);
    // Writes the catalogue into the manage record.
    void SaveTasks();
};

}  // namespace Larkspur::Tasks
