#pragma once
#include <functional>
#include <string>
#include <vector>

#include "PersistenceTestSupport.h"
#include "app/persistence/PackedDate.h"
#include "app/scenes/CommonSections.h"
#include "app/tasks/TaskHandler.h"
#include "app/tasks/TaskList.h"
#include "app/tasks/TaskListPopulate.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"

namespace TaskTest {

using namespace PersistenceTest;
using Larkspur::DataPersistence::PackedDate;
using Larkspur::Tasks::TaskHandler;
using Larkspur::Tasks::TaskList;
using Larkspur::Tasks::TaskListPopulate;

// The names of the task buttons of a drawer, in the order they are shown.
inline std::vector<std::string> DrawerNames(const Engine::Object& drawer) {
    std::vector<std::string> out;
    for (const Engine::Object* child : drawer.children())
        if (!child->isDestroyed())
            if (auto* h = child->GetComponent<TaskHandler>()) out.push_back(h->taskName);
    return out;
}

inline TaskHandler* ButtonOf(const Engine::Object& drawer, const std::string& name) {
    for (const Engine::Object* child : drawer.children())
        if (!child->isDestroyed())
            if (auto* h = child->GetComponent<TaskHandler>(); h && h->taskName == name) return h;
    return nullptr;
}

// The default catalogue as the drawers list it: ungrouped tasks newest first, then the premium
// ones in catalogue order.
inline const std::vector<std::string> kDrawerOrder = {"Play nicely",
                                                      "Pack my bag",
                                                      "Practice reading",
                                                      "Wash my hands",
                                                      "Say please and thank you",
                                                      "Make my bed",
                                                      "Finish my homework",
                                                      "Tidy my room",
                                                      "Go to bed on time",
                                                      "Eat all of my food",
                                                      "Get dressed by myself",
                                                      "Brush my teeth",
                                                      "Put my toys away",
                                                      "Put devices away when told",
                                                      "Clothes in washing basket",
                                                      "Use toilet before bed",
                                                      "Stay in bed at night"};

// A runtime whose build list puts the scene under test at the given index (the main scene is 2,
// the task catalogue 3); the scenes before it are empty.
class TaskSceneFixture : public SceneFixture {
public:
    void AddScenes(int index, std::function<void(Engine::Scene&)> build) {
        runtime->AddSystem<Engine::EventSystem>(*runtime);
        for (int i = 0; i < index; ++i)
            runtime->sceneManager().AddScene("Empty" + std::to_string(i), [](Engine::Scene&) {});
        runtime->sceneManager().AddScene("UnderTest", std::move(build));
    }
    // A chart saved with these rows.
    void WriteChart(const std::string& id, const std::string& name, std::vector<Task> rows, int goal = 0,
                    const std::string& reward = "") {
        AppData data;
        data.profileId = id;
        data.profileName = name;
        data.profileIconId = 20;
        data.profileColourId = "FF9933";
        data.goalAmount = goal;
        data.goalReward = reward;
        data.lastUpdated = PackedDate::Now();
        data.addedTasksList = std::make_shared<std::vector<Task>>(std::move(rows));
        data.createdTasksList = std::make_shared<std::vector<Task>>();
        // As this version saves a chart: with its place in the list (its id's, in these tests).
        data.chartOrder = std::stoll(id);
        Files().Save(data, id);
    }
    std::vector<Task> SavedRows(const std::string& id) {
        auto data = Files().Load(id, false);
        return data && data->addedTasksList ? *data->addedTasksList : std::vector<Task>{};
    }
    std::vector<Task> SavedCatalogue() {
        auto data = Files().Load("manage", false);
        return data && data->createdTasksList ? *data->createdTasksList : std::vector<Task>{};
    }
    // Whether a click of this kind played since the log was last cleared.
    bool Played(const std::string& clip) const { return log.Contains("Playing audio clip: " + clip); }
};

}  // namespace TaskTest
