#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/persistence/IDataPersistence.h"
#include "app/stars/Star.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/locale/Translation.h"
#include "engine/media/AudioClip.h"
#include "engine/media/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Larkspur::Goal {

// The goal display under the grid: the set-goal button, the stars still needed or the reward.
// Counts the stars given in the grid and celebrates each time the count lands on the goal.
class DisplayGoalReward : public Engine::Component, public DataPersistence::IDataPersistence {
public:
    static constexpr double kRecountDelay = 0.1;  // after a chart's load, past the grid's rebuild
    static constexpr const char* kNoReward = Engine::N_("No Reward Added. Please ask for a reward.");
    static constexpr const char* kNoGoalYet = Engine::N_("No goal set yet");

    Engine::Ref<Engine::Object> setGoalBtn;
    Engine::Ref<Engine::Text> goalText;
    Engine::Ref<Engine::Text> rewardText;  // carries an ElementPulser
    Engine::Ref<Engine::Object> goalReachedModal;
    Engine::Ref<Engine::Text> goalReachedModalText;
    // Optional, set in the scene: the reward on a line of its own in large type; the window's
    // text then ends before it.
    Engine::Ref<Engine::Text> goalReachedRewardText;
    std::vector<Engine::Ref<Stars::Star>> stars;
    std::shared_ptr<Engine::AudioClip> goalReachedClip;
    std::shared_ptr<Engine::AudioClip> fallingStarClip;  // its length is the pause before the window
    Engine::Ref<Engine::ParticleSystem> goalReachedParticleSystem;
    // Optional, set in the scene: the goal's progress ("3 of 10 ★ for Ice cream") and a filled
    // bar of it, shown while a goal is set (the line says there is none otherwise).
    Engine::Ref<Engine::Text> progressText;
    Engine::Ref<Engine::Image> progressFill;
    Engine::Ref<Engine::Object> progressBarGO;  // the bar, shown only with a goal
    std::string profileName;
    std::string goalReward;
    std::int32_t goalAmount = 0;
    std::int32_t starCount = 0;
    std::int32_t loadedCount = 0;

    void OnEnable() override;
    void OnDisable() override;

    void LoadStarCount();
    // The next count of this chart takes its goal as it finds it, without a celebration: what
    // was taken away and put back (an undo) is no goal newly reached. For the displays counting
    // that chart now; others count it afresh when it opens.
    static void CountQuietly(const std::string& profileId);
    void UpdateGoal();
    void OnStarEvent(const std::string& _incrementBool);

    void LoadData(DataPersistence::AppData& data) override;
    void SaveData(DataPersistence::AppData&) override {}
    // Every record selected: the manage record's load (the chart list shown) starts the next
    // chart's count afresh.
    DataPersistence::RecordScope Concerns() const override { return DataPersistence::RecordScope::SelectedRecord(); }

private:
    void DisplayGoal();
    void DisplayProgress();
    void GoalReached();
    Engine::Routine GoalReachedAfterFall();
    void DisplayGoalReachedModal();
    // A screen reader is told what the goal-reached window says, as it comes up.
    void AnnounceReached();

    // The chart the count belongs to, and whether its last update stood on the goal: a chart
    // celebrates when it is opened at its goal or when the count comes onto the goal, not on
    // every reload (a rename, a new colour) while the count stays where it was.
    std::string countedProfileId_;
    bool atGoal_ = false;
    bool quiet_ = false;
    Engine::Subscription star_;
};

}  // namespace Larkspur::Goal
