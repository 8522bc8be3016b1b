#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/icons/IconManager.h"
#include "app/persistence/IDataPersistence.h"
#include "app/tasks/PopulateStarChartGrid.h"
#include "app/widgets/ColourConverter.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace Larkspur {

// The chart view: opens the chart whose button was tapped (the first one after each load of the
// main scene), shows its title and icon above the grid, and renames it, recolours it and changes
// its icon, each change an edit of the chart's record, saved into its file at once. A colour or
// an icon picked and not confirmed stays a pick: nothing writes it.
//
// The title is found by position: child 1 of child 1 of the chart view canvas carries the title
// text, and child 0 of the title carries the chart icon image.
class ChartSceneManager : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    Engine::Ref<Engine::Object> chartSelectCanvasGO;  // the one tagged "ProfileCanvas" when left empty
    Engine::Ref<Engine::Object> starChartCanvasGO;
    Engine::Ref<Engine::Image> chartGridBGImage;
    // Optional, set in the scene: the header band, tinted with this much of the chart's colour
    // (the rest white) once the chart is shown; white for a chart without a colour.
    Engine::Ref<Engine::Image> headerBandImage;
    float headerTint = 0.35f;
    Engine::Ref<Engine::Object> profileSelectPanelGO;  // set in the scene; read by no step
    Engine::Ref<Engine::Object> newWeekButtonGO;       // set in the scene; read by no step
    Engine::Ref<Tasks::PopulateStarChartGrid> popChartGrid;
    Engine::Ref<Engine::Object> chartIconSelectPanelGO;
    Engine::Ref<Icons::IconManager> chartIconManager;
    Engine::Ref<Engine::Image> goalReachedIconImage;
    Engine::Ref<Engine::InputField> nameChangeInput;
    bool hasChangedColour = false;
    bool hasChangedIcon = false;  // an icon has been picked since the last confirmation
    Utility::ColourConverter colourConverter;
    std::string colourId = "#FFFFFF";
    Engine::Color bgColour = Engine::Color::White();
    bool gridBGMatchColour = false;
    std::string profileId;
    std::string profileName;
    std::int32_t profileIconId = 0;
    std::int32_t pickedIconId = 0;  // the icon picked, written on confirmation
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
    // "Use this icon?" answered no: the pick is dropped.
    void CancelChartIcon();
    void GetBGColour(Engine::Color _bgColour);
    void GetIconId(int _iconId);

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData&) override {}
    DataPersistence::RecordScope Concerns() const override {
        return DataPersistence::RecordScope::OneProfile(profileId);
    }

private:
    // Makes the change to the open chart's record (which its readers, this view among them,
    // then load again) and redraws.
    void EditChart(const std::function<void(DataPersistence::AppData&)>& change);

    Engine::Subscription chart_;
    Engine::Subscription icon_;
};

}  // namespace Larkspur
