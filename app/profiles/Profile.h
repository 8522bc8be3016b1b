#pragma once
#include <memory>
#include <string>

#include "app/persistence/IDataPersistence.h"
#include "app/profiles/ProfileId.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/media/AudioClip.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Button.h"

namespace Larkspur::Profiles {

// A chart-list button: opens its chart when tapped, and reads and writes the chart's identity
// in the record of its own profile.
class Profile : public ProfileId, public DataPersistence::IDataPersistence, public Engine::IAccessibleDescriber {
public:
    // Raised with the chart's id when a chart is opened; the chart view and the navigation bar
    // listen.
    static Engine::Event<std::string> OnLoadChartEvent;

    Engine::Ref<Engine::Button> profileButton;  // the own object's button when left empty
    std::shared_ptr<Engine::AudioClip> loadProfileAudioClip;

    // The dictionary of all profiles held a record for profileId at start.
    bool HasData() const { return hasData_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void LoadProfile();
    // Shows another chart on this button: a list that builds only the buttons in view reuses
    // them as it scrolls.
    void ShowChart(const std::string& id, const std::string& name, const std::string& colourId, int iconId,
                   std::shared_ptr<Engine::Sprite> sprite);

    // Read as "Mia's chart, 12 stars this week".
    void DescribeAccessible(Engine::AccessibleNode& node) const override;

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData& data) override;
    DataPersistence::RecordScope Concerns() const override {
        return DataPersistence::RecordScope::OneProfile(profileId);
    }

private:
    void Register();

    bool hasData_ = false;
    Engine::Subscription click_;
};

}  // namespace Larkspur::Profiles
