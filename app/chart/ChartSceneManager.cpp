/*
 * Runs the chart view: it opens a profile's chart, draws its title, icon and colours, and saves
 * changes to them. A load event leads to LoadStarchartView, which selects the profile and calls
 * UpdateStarchart. Drawing uses the fields that LoadData copies from the record, not the record
 * itself. Colour and icon edits take two steps: a pick is held in memory, and a separate Change
 * call writes it through EditChart, which also redraws the view and plays the confirm sound.
 */
#include "app/chart/ChartSceneManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/audio/SoundManager.h"
#include "app/info/WarningManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/profiles/Profile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Text.h"

namespace Larkspur {

using DataPersistence::DataPersistenceManager;
using Engine::Log;

namespace {
// Falls back to the log, so that the message is not lost in a scene without a warning panel.
void ShowWarning(const std::string& text) {
    if (auto* warnings = Info::WarningManager::Instance.get()) warnings->DisplayWarning(text);
    else Log::Warning("No warning panel to show: " + text);
}
void PlayConfirm() {
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();
}
}  // namespace

void ChartSceneManager::OnCreate() {
    if (!chartSelectCanvasGO) chartSelectCanvasGO = runtime().FindWithTag("ProfileCanvas");
}

void ChartSceneManager::OnEnable() {
    // The checks on chart_ and icon_ prevent a double subscription, which would run each handler
    // twice per event. OnDisable resets both, so the next activation subscribes anew.
    if (!chart_)
        chart_ = Profiles::Profile::OnLoadChartEvent.SubscribeScoped(
            [this](const std::string& id) { LoadStarchartView(id); });
    if (auto* icons = chartIconManager.get(); icons && !icon_)
        icon_ = icons->SelectedIconIdEvent.SubscribeScoped([this](int id) { GetIconId(id); });
}

void ChartSceneManager::OnDisable() {
    chart_.Reset();
    icon_.Reset();
}

void ChartSceneManager::LoadStarchartView(const std::string& _profileId) {
    Log::Info("Loading starchart for profile " + Engine::Printable(_profileId));
    // Only the first load takes effect; no method here clears the flag, so a later event is logged
    // and then ignored.
    if (hasLoadedStarchart) return;
    hasLoadedStarchart = true;
    if (auto* list = chartSelectCanvasGO.get()) list->SetActive(false);
    if (auto* view = starChartCanvasGO.get()) view->SetActive(true);
    profileId = _profileId;
    // The grid follows this chart from its first load on.
    if (auto* grid = popChartGrid.get()) grid->selectedProfileId = _profileId;
    // Must come before UpdateStarchart, which draws from fields belonging to the selected
    // profile's record.
    DataPersistenceManager::Instance->ChangeSelectedProfileId(_profileId, true);
    UpdateStarchart();
}

void ChartSceneManager::LoadData(DataPersistence::AppData& data) {
    colourId = data.profileColourId;
    profileName = data.profileName;
    profileIconId = data.profileIconId;
    bgColour = colourConverter.GetColourFromHex(colourId);
}

void ChartSceneManager::UpdateStarchart() {
    // The title and icon are found by their position in the object tree, so reordering those
    // children breaks the lookup. A failure is logged and ends only this part: the grid and header
    // colours below are still set, and a title already written stays.
    try {
        Engine::Object* view = starChartCanvasGO.get();
        if (!view || view->childCount() < 2 || view->child(1)->childCount() < 2)
            throw std::runtime_error("The chart view has no title at child 1 of child 1");
        Engine::Object* title = view->child(1)->child(1);
        auto* titleText = title->GetComponent<Engine::Text>();
        if (!titleText) throw std::runtime_error("The chart title carries no text");
        titleText->text = Engine::TrF("{0}'s Star Chart", profileName);

        if (title->childCount() < 1) throw std::runtime_error("The chart title has no icon child");
        auto* iconImage = title->child(0)->GetComponent<Engine::Image>();
        if (!iconImage) throw std::runtime_error("The chart icon carries no image");
        // An id of 0 or less means no icon was chosen: the image is tinted with the chart's colour
        // and its sprite is left alone.
        if (profileIconId <= 0) {
            iconImage->color = bgColour;
        } else if (auto* icons = chartIconManager.get()) {
            // The goal window's icon follows only when the sprite was found, so an unknown id
            // leaves it unchanged.
            if (icons->TryGetIconSprite(profileIconId, iconImage->sprite))
                if (auto* goalIcon = goalReachedIconImage.get()) goalIcon->sprite = iconImage->sprite;
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string("Cannot get chart profile name text reference. Exception: ") + e.what());
    }
    if (gridBGMatchColour)
        if (auto* bg = chartGridBGImage.get()) bg->color = bgColour;
    if (auto* band = headerBandImage.get()) {
        const Engine::Color c = bgColour;
        const float k = std::clamp(headerTint, 0.0f, 1.0f);
        // Blends from white towards the chart's colour: a tint of 0 gives white and 1 the full
        // colour. With a red of 0.2 and a tint of 0.25, the band's red is 0.8. The band is fully
        // opaque whatever the colour's alpha.
        band->color = {Engine::Lerp(1, c.r, k), Engine::Lerp(1, c.g, k), Engine::Lerp(1, c.b, k), 1};
    }
}

void ChartSceneManager::EditChart(const std::function<void(DataPersistence::AppData&)>& change) {
    DataPersistenceManager::Instance->EditRecord(profileId, change);
    UpdateStarchart();
    PlayConfirm();
}

void ChartSceneManager::ChangeChartName() {
    auto* input = nameChangeInput.get();
    // An empty name is ignored without a warning, and the old one stays.
    if (!input || input->text().empty()) return;
    const std::string name = input->text();
    Log::Info("Changing profile name to " + Engine::Printable(name) + " for " + Engine::Printable(profileId));
    EditChart([&name](DataPersistence::AppData& data) { data.profileName = name; });
}

// Holds the picked colour in both forms, for drawing and for the record; nothing is saved until
// ChangeChartColour.
void ChartSceneManager::GetBGColour(Engine::Color _bgColour) {
    bgColour = _bgColour;
    colourId = colourConverter.GetHexFromColour(_bgColour);
}

void ChartSceneManager::ChangeChartColour() {
    if (!colourId.empty() && colourId != "#FFFFFF") hasChangedColour = true;
    if (!hasChangedColour) {
        Log::Info("Has not changed profile colour");
        ShowWarning(Engine::Tr("No colour selected. Please select a colour or close the window."));
        return;
    }
    // Copied so that the edit does not depend on colourId, which LoadData overwrites.
    const std::string picked = colourId;
    EditChart([&picked](DataPersistence::AppData& data) { data.profileColourId = picked; });
    hasChangedColour = false;
}

void ChartSceneManager::GetIconId(int _iconId) {
    // Picks made before a chart is loaded are dropped, as there is no profile to apply them to.
    if (profileId.empty()) return;
    // Kept apart from profileIconId, so the drawn icon does not change before the pick is
    // confirmed.
    pickedIconId = _iconId;
    hasChangedIcon = true;
    if (auto* panel = chartIconSelectPanelGO.get()) panel->SetActive(false);
}

void ChartSceneManager::ChangeChartIcon() {
    if (!hasChangedIcon) {
        Log::Info("Has not changed profile icon");
        ShowWarning(Engine::Tr("No icon selected. Please select an icon or close the window."));
        return;
    }
    const std::int32_t picked = pickedIconId;
    hasChangedIcon = false;
    EditChart([picked](DataPersistence::AppData& data) { data.profileIconId = picked; });
}

// Forgets the pick, so confirming afterwards shows the "No icon selected" warning instead of
// saving an abandoned choice.
void ChartSceneManager::CancelChartIcon() {
    hasChangedIcon = false;
    pickedIconId = 0;
}

}  // namespace Larkspur
