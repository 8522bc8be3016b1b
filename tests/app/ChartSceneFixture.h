#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/audio/SoundManager.h"
#include "app/feedback/AudioSourceHandler.h"
#include "app/persistence/AppDataDictionaryHandler.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PersistenceConfig.h"
#include "app/profiles/Profile.h"
#include "app/scenes/ChartListSection.h"
#include "app/scenes/ChartViewSection.h"
#include "app/scenes/CommonSections.h"
#include "app/scenes/SceneHandler.h"
#include "app/scenes/UiKit.h"
#include "app/stars/FallingStar.h"
#include "app/stars/Star.h"
#include "app/tasks/TaskList.h"
#include "app/vibration/VibrationHandler.h"
#include "app/vibration/Vibration_Android.h"
#include "engine/core/Runtime.h"
#include "engine/device/Device.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/store/Log.h"
#include "engine/store/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "support/TempHome.h"

namespace ChartTest {

using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

inline Task MakeTask(const std::string& id, const std::string& name) {
    Task t;
    t.taskId = id;
    t.taskName = name;
    t.taskColourId = "14A3FAFF";
    t.taskIconId = 1;
    return t;
}

// The main scene's managers with the chart list and the chart view, on a fresh home seeded
// with save files written as the app writes them. Scene 2 is this scene, as in the app, so
// going back loads it again.
class ChartScene : public ::testing::Test {
protected:
    // Declared first, so it exists before SetUp runs and is destroyed after all the other members.
    TestSupport::TempHome home;
    Engine::Log::Capture log;
    std::shared_ptr<Engine::SimulatedAndroid> phone;
    // Held by pointer so that SetUp can choose the device before the runtime is built and TearDown
    // can end the runtime at a chosen moment.
    std::unique_ptr<Engine::Runtime> rt;
    Engine::EventSystem* events = nullptr;
    // BuildMain overwrites both structs at each load. References taken from them before going back
    // to the list belong to the old scene.
    Larkspur::Scenes::ChartListParts list;
    Larkspur::Scenes::ChartViewParts view;
    // What WriteManage saves as the known tasks. A chart row whose task is not among them is
    // dropped from the grid.
    std::vector<Task> catalogue;

    void SetUp() override {
        Engine::Settings::Reload();
        phone = Engine::Device::UseSimulatedAndroid();
        Larkspur::Vibration::Vibration_Android::Reset();
        // A fixed seed, so the random part of a falling star repeats from run to run.
        Larkspur::Stars::FallingStar::Random().seed(7);
        rt = std::make_unique<Engine::Runtime>();
        events = &rt->AddSystem<Engine::EventSystem>(*rt);
        // These two empty scenes take indexes 0 and 1, which makes Main index 2, the one Start
        // asks for.
        for (const char* name : {"Start", "Fallback"}) rt->sceneManager().AddScene(name, [](Engine::Scene&) {});
        rt->sceneManager().AddScene("Main", [this](Engine::Scene& s) { BuildMain(s); });
    }
    void TearDown() override {
        // The runtime goes first, so nothing in the scene is still alive when the vibration state
        // and the device are put back.
        rt.reset();
        Larkspur::Vibration::Vibration_Android::Reset();
        Engine::Device::UseDesktop();
    }

    // The app's own managers and information panel, with the two chart sections.
    void BuildMain(Engine::Scene& s) {
        using namespace Larkspur;
        Engine::Object& managers = Scenes::BuildManagers(s);
        Engine::Object& listCanvas = Scenes::UiKit::MakeCanvas(s, "ChartList");
        listCanvas.tag = "ProfileCanvas";
        Engine::Object& viewCanvas = Scenes::UiKit::MakeCanvas(s, "ChartView", 1);
        // The order is fixed by what each builder takes: the view needs the managers' TaskList,
        // and the list needs the view's chartSceneManager.
        view = Scenes::BuildChartView(viewCanvas, managers.GetComponent<Tasks::TaskList>());
        list = Scenes::BuildChartList(listCanvas, view.chartSceneManager, nullptr);
        // Called at each load of the scene and skipped when unset, so a test has to set it before
        // Start.
        if (alsoBuild) alsoBuild(viewCanvas);
        Scenes::BuildInfoPanel(s, managers);
    }
    // More of the chart view, built over it by a test.
    std::function<void(Engine::Object& viewCanvas)> alsoBuild;

    FileDataHandler Files() const {
        return FileDataHandler(home.data(), std::string(PersistenceConfig::kSaveFileName), false);
    }
    void WriteManage() {
        AppData data;
        data.profileId = "manage";
        data.createdTasksList = std::make_shared<std::vector<Task>>(catalogue);
        data.addedTasksList = std::make_shared<std::vector<Task>>();
        data.areDefaultTasksAdded = true;
        Files().Save(data, "manage");
    }
    void WriteChart(const std::string& id, const std::string& name, std::vector<Task> rows, int goal = 0,
                    const std::string& reward = "", int iconId = 20) {
        AppData data;
        data.profileId = id;
        data.profileName = name;
        data.profileIconId = iconId;
        data.goalAmount = goal;
        data.goalReward = reward;
        data.addedTasksList = std::make_shared<std::vector<Task>>(std::move(rows));
        // As this version saves a chart: with its place in the list (its id's, in these tests).
        data.chartOrder = std::stoll(id);
        Files().Save(data, id);
    }
    AppData Read(const std::string& id) { return Files().Load(id, false).value(); }

    // Starts in the main scene and runs its first frames.
    void Start() {
        // Save files have to be written before this, because the list is built from them in the
        // first frame.
        rt->Start(2);
        rt->RunFrames(2);
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    void Tap(Engine::Object& target) {
        ASSERT_TRUE(events->Reaches(target)) << target.path() << " cannot be reached by a tap";
        events->Tap(events->ScreenCenter(target));
        rt->Frame();
    }
    Engine::Object& Find(const std::string& path) {
        Engine::Object* o = rt->FindObject(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Null when no button shows the chart. That includes charts scrolled out of a long list, which
    // have no button of their own.
    Engine::Object* ChartButton(const std::string& id) {
        for (auto* p : rt->FindObjectsOfType<Larkspur::Profiles::Profile>())
            if (p->profileId == id) return &p->object();
        return nullptr;
    }
    // Opens a chart by tapping its button once the pop-up has shown it, then lets the grid build.
    void OpenChart(const std::string& id) {
        // Button n, counted from 0, starts growing after 0.1 + n x 0.25 s and takes a second, so
        // the second one is done at 1.35 s.
        rt->RunFor(1.5);
        Engine::Object* button = ChartButton(id);
        ASSERT_NE(button, nullptr);
        Tap(*button);
        rt->RunFor(0.2);
    }
    // The rows of the grid from the top, by task name.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        Engine::Object& content = *view.gridContent;
        // Child 0 is RowsTop, which is not a row.
        for (int i = 1; i < content.childCount(); ++i) {
            Engine::Object* row = content.child(i);
            Engine::Object* name = row->FindChild("TaskTile/Tile/Name");
            if (row->isDestroyed() || !name) continue;
            names.push_back(name->GetComponent<Engine::Text>()->text);
        }
        return names;
    }
    // Row counts from 1 at the top, and day runs from 1 for Monday to 7 for Sunday. Nothing is
    // checked, so the grid must already hold that row.
    Larkspur::Stars::Star& Cell(int row, int day) {
        Engine::Object& r = *view.gridContent->child(row);
        return *r.FindChild("Star" + std::to_string(day))->GetComponent<Larkspur::Stars::Star>();
    }
    std::vector<std::string> Played() { return Engine::AudioSystem::Of(*rt).PlayedClips(); }
    std::vector<std::int64_t> Vibrations() {
        std::vector<std::int64_t> out;
        for (const auto& v : phone->Vibrations()) out.push_back(v.durationMs);
        return out;
    }
    // Closes the information panel as the user would, and lets it fade out.
    void DismissWarning() {
        Tap(Find("InfoCanvas/InfoPanel/Card/OkButton"));
        rt->RunFor(1.5);
    }
    // The warnings shown so far, in order.
    std::vector<std::string> Warnings() {
        // Read back from the captured log, so log.Clear() also empties this list.
        std::vector<std::string> out;
        const std::string prefix = "Displaying warning: ";
        for (const auto& e : log.Entries())
            if (e.message.rfind(prefix, 0) == 0) out.push_back(e.message.substr(prefix.size()));
        return out;
    }
};

}  // namespace ChartTest
