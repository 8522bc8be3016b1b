#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/IDataPersistence.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/core/Runtime.h"
#include "engine/store/Log.h"
#include "support/TempHome.h"

namespace PersistenceTest {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::DataPersistenceManager;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::IDataPersistence;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

// A participant that writes every call into a journal as "<label>.load:<profileId>" or
// "<label>.save:<profileId>", keeps the loaded record's row list and runs an optional action on save.
class Participant : public Engine::Component, public IDataPersistence {
public:
    std::string label;
    std::vector<std::string>* journal = nullptr;
    std::shared_ptr<std::vector<Task>> rows;
    std::function<void(AppData&)> onSave;

    void LoadData(AppData& data) override {
        if (journal) journal->push_back(label + ".load:" + data.profileId);
        rows = data.addedTasksList;
    }
    void SaveData(AppData& data) override {
        if (journal) journal->push_back(label + ".save:" + data.profileId);
        if (onSave) onSave(data);
    }
};

inline Task Row(const std::string& id, const std::string& name) {
    Task t;
    t.taskId = id;
    t.taskName = name;
    t.taskColourId = "14A3FAFF";
    t.taskIconId = 1;
    return t;
}

// A fresh home, a runtime and the save files of that home, for scenes that hold a persistence
// manager.
class SceneFixture {
public:
    TestSupport::TempHome home;
    Engine::Log::Capture log;
    std::vector<std::string> journal;
    std::unique_ptr<Engine::Runtime> runtime = std::make_unique<Engine::Runtime>();

    // The file store over the same directory the manager uses.
    FileDataHandler Files() const {
        return FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName), false);
    }
    // A profile saved as the app would have saved it at the given packed moment.
    void WriteProfile(const std::string& id, std::int64_t lastUpdated, const std::string& name = "") {
        AppData data;
        data.profileId = id;
        data.profileName = name.empty() ? id : name;
        data.lastUpdated = lastUpdated;
        data.addedTasksList = std::make_shared<std::vector<Task>>();
        data.createdTasksList = std::make_shared<std::vector<Task>>();
        Files().Save(data, id);
    }

    Participant& AddParticipant(Engine::Object& o, const std::string& label) {
        auto& p = o.AddComponent<Participant>();
        p.label = label;
        p.journal = &journal;
        return p;
    }
    std::vector<std::string> TakeJournal() {
        auto out = journal;
        journal.clear();
        return out;
    }
};

}  // namespace PersistenceTest
