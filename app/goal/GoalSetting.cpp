/*
 * Fills the goal panel from the open chart's record and writes the parent's entries back on
 * confirming. LoadData copies the record into the fields and inputs; ConfirmGoal reads the inputs,
 * edits the selected record through the persistence manager and closes the panel. The star count
 * shown is taken from the scene's stars when the panel is enabled, not from the record.
 */
#include "app/goal/GoalSetting.h"

#include "app/audio/SoundManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "app/stars/Star.h"
#include "app/widgets/PanelOpenCloseAnim.h"
#include "engine/core/Object.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"

namespace Larkspur::Goal {

using DataPersistence::DataPersistenceManager;

// Strips outer blanks, takes at most one sign, then wants digits alone: " +12 " gives 12, while "1
// 0", "--5" and "3.5" give nothing.
std::optional<std::int32_t> GoalSetting::ParseGoal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches blank text and a sign standing alone, which the digit loop would let through as 0.
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // Stops long input before the 64-bit value can overflow. The extra 1 lets 2147483648 pass
        // for now, as it is valid with a minus sign; the check after the sign is applied refuses
        // it without one.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void GoalSetting::LoadData(DataPersistence::AppData& data) {
    goalReward = data.goalReward;
    goalAmount = data.goalAmount;
    profileName = data.profileName;
    if (auto* header = headerText.get()) header->text = Engine::TrF("Manage goal & Reward for \n{0}", profileName);
    if (auto* amount = goalAmountInput.get()) amount->SetTextWithoutNotify(std::to_string(goalAmount));
    if (auto* reward = rewardInput.get()) reward->SetTextWithoutNotify(goalReward);
}

int GoalSetting::StarsOnChart() const {
    int given = 0;
    for (const Stars::Star* star : runtime().FindObjectsOfType<Stars::Star>(false)) given += star->isAdded ? 1 : 0;
    return given;
}

void GoalSetting::OnEnable() {
    if (auto* t = starsOnChartText.get()) t->text = Engine::TrF("Stars on the chart now: {0}", StarsOnChart());
}

void GoalSetting::ConfirmGoal() {
    // Text that is no number counts as 0, which the goal display shows as no goal set.
    goalAmount = goalAmountInput ? ParseGoal(goalAmountInput->text()).value_or(0) : 0;
    goalReward = rewardInput ? rewardInput->text() : std::string();

    // The goal goes into the open chart's record, and its displays load it again.
    if (auto* manager = DataPersistenceManager::Instance.get())
        manager->EditRecord(manager->GetSelectedprofileID(), [this](DataPersistence::AppData& data) {
            data.goalAmount = goalAmount;
            data.goalReward = goalReward;
        });
    Engine::Log::Info("Confirmed Goal & reward for " + Engine::Printable(profileName));
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayConfirmClip();

    ClosePanel();
}

void GoalSetting::ClosePanel() {
    // Fades out when the panel carries the animation; otherwise the object is switched off
    // directly.
    if (auto* anim = GetComponent<PanelOpenCloseAnim>()) anim->PanelFadeOut();
    else object().SetActive(false);
}

}  // namespace Larkspur::Goal
