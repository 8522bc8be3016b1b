#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/persistence/AppData.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/profiles/Profile.h"
#include "app/scenes/ChartListSection.h"
#include "app/scenes/ChartViewSection.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/UiKit.h"
#include "app/stars/Star.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskRow.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"

namespace Proof {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

inline FileDataHandler Files(const std::filesystem::path& dataDir) {
    return FileDataHandler(dataDir, std::string(PersistenceConfig::kSaveFileName), PersistenceConfig::kUseEncryption);
}

// A row as the catalogue gives it, numbered.
inline Task NumberedTask(int i) {
    Task t;
    t.taskId = "5b1c7e20-3f4a-4c8e-9d21-" + std::to_string(100000000000LL + i);
    t.taskName = "Task " + std::to_string(i + 1);
    t.taskColourId = "14A3FAFF";
    t.taskIconId = 1 + i % 40;
    return t;
}

// A chart as a family has it: a name, an icon, a goal and `rows` rows, no stars yet.
inline AppData ChartRecord(const std::string& id, int rows) {
    AppData data;
    data.profileId = id;
    data.profileName = "Child " + id;
    data.profileIconId = 20;
    data.profileColourId = "FFB3C7FF";
    data.goalReward = "Trip to the park";
    data.goalAmount = 40;
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    for (int i = 0; i < rows; ++i) data.addedTasksList->push_back(NumberedTask(i));
    return data;
}

inline AppData ManageRecord(int catalogueSize) {
    AppData data;
    data.profileId = "manage";
    data.createdTasksList = std::make_shared<std::vector<Task>>();
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    for (int i = 0; i < catalogueSize; ++i) data.createdTasksList->push_back(NumberedTask(i));
    data.areDefaultTasksAdded = true;
    return data;
}

// The app's main scene with the chart list and the chart view, built by the app's own section
// builders on the home that Engine::Paths points at, driven by taps through the event system.
class ChartApp {
public:
    std::unique_ptr<Engine::Runtime> rt = std::make_unique<Engine::Runtime>();
    Engine::EventSystem* events = nullptr;
    Larkspur::Scenes::ChartListParts list;
    Larkspur::Scenes::ChartViewParts view;

    ChartApp() {
        events = &rt->AddSystem<Engine::EventSystem>(*rt);
        for (const char* name : {"Start", "Fallback"}) rt->sceneManager().AddScene(name, [](Engine::Scene&) {});
        rt->sceneManager().AddScene("Main", [this](Engine::Scene& s) {
            using namespace Larkspur;
            Engine::Object& managers = Scenes::BuildManagers(s);
            Engine::Object& listCanvas = Scenes::UiKit::MakeCanvas(s, "ChartList");
            Engine::Object& viewCanvas = Scenes::UiKit::MakeCanvas(s, "ChartView", 1);
            view = Scenes::BuildChartView(viewCanvas, managers.GetComponent<Tasks::TaskList>());
            list = Scenes::BuildChartList(listCanvas, view.chartSceneManager, nullptr);
            Scenes::BuildInfoPanel(s, managers);
        });
    }

    void Start() {
        rt->Start(2);
        rt->Frame();
    }

    Engine::Object* ChartButton(const std::string& id) {
        for (auto* p : rt->FindObjectsOfType<Larkspur::Profiles::Profile>())
            if (p->profileId == id) return &p->object();
        return nullptr;
    }

    // A tap at the object's centre through hit testing; false when it would not land there.
    bool Tap(Engine::Object& target) {
        if (!events->Reaches(target)) return false;
        events->Tap(events->ScreenCenter(target));
        rt->Frame();
        return true;
    }

    // Waits for the chart's button to pop up and taps it; true once the grid shows.
    bool OpenChart(const std::string& id) {
        for (int frame = 0; frame < 240; ++frame) {
            Engine::Object* button = ChartButton(id);
            if (button && Tap(*button)) {
                rt->RunFrames(2);
                return view.canvas->activeInHierarchy();
            }
            rt->Frame();
        }
        return false;
    }

    // The star cell of the task for the day (0 Monday .. 6 Sunday) in the open chart's grid.
    Larkspur::Stars::Star* Cell(const std::string& taskId, int day) {
        const std::string starId = std::to_string(day + 1);
        for (auto* star : rt->FindObjectsOfType<Larkspur::Stars::Star>()) {
            if (star->object().isDestroyed() || star->starId != starId) continue;
            auto* row = star->object().GetComponentInParent<Larkspur::Tasks::TaskRow>();
            if (row && row->taskId == taskId) return star;
        }
        return nullptr;
    }

    // The record of the open chart, as the app holds it.
    std::shared_ptr<AppData> Record() const {
        auto* manager = Larkspur::DataPersistence::DataPersistenceManager::Instance.get();
        return manager ? manager->appData : nullptr;
    }
};

}  // namespace Proof
