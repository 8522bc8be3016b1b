#pragma once
#include <cstdint>
#include <string>

#include "app/chart/PopulateStarChartGrid.h"
#include "app/persistence/IDataPersistence.h"
#include "app/presentation/ColourConverter.h"
#include "app/presentation/IconManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace Larkspur {

// The chart view: opens the chart whose button was tapped (the first one after each load of the
// main scene), shows its title and icon above the grid, and renames it, recolours it and changes
// its icon, each change saved into the chart's file at once.
//
// The title is found by position: child 1 of child 1 of the chart view canvas carries the title
// text, and child 0 of the title carries the chart icon image.
class ChartSceneManager : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    Engine::Ref<Engine::Object> chartSelectCanvasGO;  // the one tagged "ProfileCanvas" when left empty
    Engine::Ref<Engine::Object> starChartCanvasGO;
    Engine::Ref<Engine::Image> chartGridBGImage;
    Engine::Ref<Engine::Object> profileSelectPanelGO;  // set in the scene; read by no step
    Engine::Ref<Engine::Object> newWeekButtonGO;       // set in the scene; read by no step
    Engine::Ref<Tasks::PopulateStarChartGrid> popChartGrid;
    Engine::Ref<Engine::Object> chartIconSelectPanelGO;
    Engine::Ref<Icons::IconManager> chartIconManager;
    Engine::Ref<Engine::Image> goalReachedIconImage;
    Engine::Ref<Engine::InputField> nameChangeInput;
    bool hasChangedName = false;
    bool hasChangedColour = false;
    bool hasChangedIcon = false;
    Utility::ColourConverter colourConverter;
    std::string colourId = "#FFFFFF";
    Engine::Color bgColour = Engine::Color::White();
    bool gridBGMatchColour = false;
    std::string profileId;
    std::string profileName;
    std::int32_t profileIconId = 0;
    bool hasLoadedStarchart = false;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void LoadStarchartView(const std::string& _profileId);
    void UpdateStarchart();
    const std::string& GetProfileId() const { return profileId; }
    void ChangeChartName();
    void ChangeChartColour();
    void ChangeChartIcon();
    void GetBGColour(Engine::Color _bgColour);
    void GetIconId(int _iconId);

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;

private:
    // Writes the marked change, reads the chart again and redraws.
    void SaveAndReload();

    Engine::Event<std::string>::Handle chartHandle_ = 0;
    bool chartSubscribed_ = false;
    Engine::Ref<Icons::IconManager> registeredIcons_;
    Engine::Event<int>::Handle iconHandle_ = 0;
};

}  // namespace Larkspur
