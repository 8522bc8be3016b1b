#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/persistence/IDataPersistence.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Larkspur::Goal {

// The goal panel of the chart view: the only writer of a chart's weekly goal and reward.
// The panel is its own object.
class GoalSetting : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    Engine::Ref<Engine::Text> headerText;
    Engine::Ref<Engine::InputField> goalAmountInput;
    Engine::Ref<Engine::InputField> rewardInput;
    // Optional: the stars on the chart now, counted each time the panel opens.
    Engine::Ref<Engine::Text> starsOnChartText;
    std::string profileName;
    std::string goalReward;
    std::int32_t goalAmount = 0;

    void OnEnable() override;
    void ConfirmGoal();
    // The stars given on the open chart's cells now.
    int StarsOnChart() const;

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData&) override {}
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::SelectedChart(); }

    // A decimal integer with an optional sign and blanks around it; nothing when the text is
    // anything else or does not fit 32 bits.
    static std::optional<std::int32_t> ParseGoal(std::string_view text);

private:
    void ClosePanel();
};

}  // namespace Larkspur::Goal
