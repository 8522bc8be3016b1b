/*
 * Follows one chart's star count against its weekly goal, updates the labels and progress bar, and
 * starts the celebration. A chart's load takes over the goal and schedules LoadStarCount, which
 * counts the stars afresh; star events then move that count one at a time. Both paths end in
 * UpdateGoal, which redraws and compares the count with the goal. The private flags carry the
 * previous result between updates, so a reload at an unchanged count does not celebrate again. A
 * celebration runs from the particle burst through a timed routine to the window and its spoken
 * announcement.
 */
#include "app/goal/DisplayGoalReward.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/animation/ElementPulser.h"
#include "app/audio/SoundManager.h"
#include "app/persistence/DataPersistenceManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/locale/Translation.h"
#include "engine/store/Log.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UserPreferences.h"

namespace Larkspur::Goal {

using Engine::Log;

namespace {
// The stand-in kept for a missing reward is shown in the language in use; a parent's reward as typed.
std::string ShownReward(const std::string& reward) {
    return reward == DisplayGoalReward::kNoReward ? std::string(Engine::Tr(DisplayGoalReward::kNoReward)) : reward;
}
}  // namespace

void DisplayGoalReward::OnEnable() {
    // A second enable keeps the existing subscription, since two of them would count each star
    // twice.
    if (star_) return;
    star_ = Stars::Star::starEvent.SubscribeScoped([this](const std::string& v) { OnStarEvent(v); });
}

void DisplayGoalReward::OnDisable() { star_.Reset(); }

void DisplayGoalReward::LoadData(DataPersistence::AppData& data) {
    const auto* manager = DataPersistence::DataPersistenceManager::Instance.get();
    const std::string& manageId = manager ? manager->manageProfileId
                                          : DataPersistence::DataPersistenceManager::kManageProfileId;
    if (!DataPersistence::RecordScope::IsChart(data.profileId, manageId)) {
        // The chart list is shown: whichever chart opens next is opened anew.
        countedProfileId_.clear();
        return;
    }
    // Another chart forgets the old standing, so opening it at its goal celebrates. A reload of
    // the same chart keeps atGoal_ and stays silent.
    if (data.profileId != countedProfileId_) {
        countedProfileId_ = data.profileId;
        atGoal_ = false;
    }
    goalAmount = data.goalAmount;
    goalReward = data.goalReward;
    profileName = data.profileName;
    Invoke(kRecountDelay, [this] { LoadStarCount(); });
    // Shows the new goal at once, with the star count still held from before; the delayed recount
    // then corrects it.
    DisplayGoal();
    ++loadedCount;
}

// Replaces the count kept by star events with one taken from the stars themselves, so any drift
// between the two ends here.
void DisplayGoalReward::LoadStarCount() {
    if (starCount > 0) starCount = 0;
    stars.clear();
    for (Stars::Star* star : runtime().FindObjectsOfType<Stars::Star>(false)) {
        stars.emplace_back(star);
        if (star->isAdded) ++starCount;
    }
    Log::Info("Current star count: " + std::to_string(starCount));
    UpdateGoal();
    // Cleared only after UpdateGoal has read it, so the silence ends with this recount. By then
    // atGoal_ holds the new standing, and later updates at the same count stay silent too.
    quiet_ = false;
}

void DisplayGoalReward::CountQuietly(const std::string& profileId) {
    Engine::Runtime* rt = Engine::Runtime::Current();
    // An empty id would match the displays whose countedProfileId_ was cleared for the chart list,
    // so it is turned away.
    if (!rt || profileId.empty()) return;
    for (DisplayGoalReward* display : rt->FindObjectsOfType<DisplayGoalReward>(true))
        if (display->countedProfileId_ == profileId) display->quiet_ = true;
}

void DisplayGoalReward::OnStarEvent(const std::string& _incrementBool) {
    if (_incrementBool == "1") ++starCount;
    else if (_incrementBool == "0") --starCount;
    else Log::Warning("Star Count Incrementer value is invalid");
    // Taking a star away at a count of 0 gives -1, which goes back to 0.
    if (starCount < 0) starCount = 0;
    UpdateGoal();
}

// Picks one of three states. With a goal of 5, 4 stars show the goal text, while 5 or 6 show the
// reward; a goal of 0 or less offers the set-goal button.
void DisplayGoalReward::DisplayGoal() {
    // Takes references to objects and to components alike: an object is switched itself, a
    // component through the object it sits on, and an empty reference is skipped.
    auto show = [](const auto& ref, bool on) {
        if (auto* p = ref.get()) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*p)>, Engine::Object>) p->SetActive(on);
            else p->object().SetActive(on);
        }
    };
    if (goalAmount <= 0) {
        show(setGoalBtn, true);
        show(goalText, false);
        show(rewardText, false);
    } else if (starCount < goalAmount) {
        show(setGoalBtn, false);
        show(goalText, true);
        show(rewardText, false);
    } else {
        show(goalText, false);
        show(rewardText, true);
    }
    DisplayProgress();
}

void DisplayGoalReward::DisplayProgress() {
    Engine::Text* line = progressText.get();
    if (!line) return;
    line->object().SetActive(true);
    if (auto* bar = progressBarGO.get()) bar->SetActive(goalAmount > 0);
    // Leaving here also keeps the division for the bar below from meeting a goal of 0.
    if (goalAmount <= 0) {
        line->text = Engine::Tr(kNoGoalYet);
        return;
    }
    // The reward as the parent typed it: the stand-in for a missing one is not a reward.
    const std::string reward = goalReward == kNoReward ? std::string() : goalReward;
    line->text = reward.empty() ? Engine::TrF("{0} of {1} \u2605", starCount, goalAmount)
                                : Engine::TrF("{0} of {1} \u2605 for {2}", starCount, goalAmount, reward);
    // Divided as floats, because whole numbers would give 0 until the goal is met. 3 of 10 fills
    // 0.3 of the bar, and 12 of 10 is held at 1.
    if (auto* fill = progressFill.get())
        fill->fillAmount = std::clamp(static_cast<float>(starCount) / static_cast<float>(goalAmount), 0.0f, 1.0f);
}

void DisplayGoalReward::UpdateGoal() {
    Log::Info("Updating goal");
    // Comes first because the pulse below asks whether the reward text is active, which
    // DisplayGoal decides.
    DisplayGoal();
    if (auto* t = goalText.get()) t->text = Engine::TrF("Stars Until Goal: {0}", goalAmount - starCount);
    if (!goalReward.empty()) {
        if (auto* t = rewardText.get()) t->text = Engine::TrF("Reward: {0}", ShownReward(goalReward));
    } else {
        if (auto* t = rewardText.get()) t->text.clear();
        Log::Info("Goal Not Set");
    }

    // Equality, not "at least": with a goal of 10, an eleventh star clears atGoal_, and taking it
    // away again lands on 10 and celebrates once more.
    const bool reached = goalAmount > 0 && goalAmount == starCount;
    if (reached && !atGoal_ && !quiet_) GoalReached();
    atGoal_ = reached;

    Engine::Text* reward = rewardText.get();
    auto* pulser = reward ? reward->GetComponent<Animation::ElementPulser>() : nullptr;
    if (!pulser) return;
    if (reached && reward->object().activeInHierarchy()) pulser->StartPulsing();
    else if (pulser->isMoving) pulser->StopPulsing();
}

void DisplayGoalReward::GoalReached() {
    Log::Info("Goal Reached! Claim your reward of: " + Engine::Printable(goalReward));
    // With less motion the window's still stars stand for the burst.
    if (auto* burst = goalReachedParticleSystem.get()) {
        if (!Engine::UserPreferences::ReducedMotion()) burst->Play();
    } else {
        Log::Warning("goalReachedParticleSystem is missing a reference");
    }
    if (!goalReachedClip) {
        Log::Warning("goalReachedClip is missing a reference");
        return;
    }
    StartRoutine(GoalReachedAfterFall());
}

// Lets the falling star's sound run its length before the goal sound and the window; without that
// clip the wait is 0 seconds.
Engine::Routine DisplayGoalReward::GoalReachedAfterFall() {
    co_await Engine::Seconds{fallingStarClip ? fallingStarClip->length() : 0.0};
    if (auto* sound = Audio::SoundManager::Instance.get()) sound->PlayAudioClip(goalReachedClip);
    DisplayGoalReachedModal();
}

void DisplayGoalReward::DisplayGoalReachedModal() {
    if (auto* modal = goalReachedModal.get()) modal->SetActive(true);
    // Kept untranslated, so that ShownReward can translate it for the window and DisplayProgress
    // can still recognise it as no reward.
    if (goalReward.empty()) goalReward = kNoReward;
    if (auto* t = goalReachedModalText.get()) {
        // The lines end in CR LF, as the modal has always shown them; the catalogue keeps plain ones.
        constexpr const char* kReached = Engine::N_("You have hit your goal for this week!\n\nYour reward is:\n{0}");
        std::string format;
        for (const char* c = Engine::Tr(kReached); *c; ++c)
            format += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
        const std::string reward = ShownReward(goalReward);
        Engine::Text* big = goalReachedRewardText.get();
        if (!big) {
            t->text = Engine::FormatTranslated(format.c_str(), kReached, fmt::make_format_args(reward));
            AnnounceReached();
            return;
        }
        // The words as the window has them, the reward where they name it shown large on its own.
        const std::string mark = "\x01";
        // Formats with a marker in the reward's place, to find where the translation in use puts
        // it. Text before the marker goes to the window's label, and text after it follows the
        // reward in the large one.
        const std::string words = Engine::FormatTranslated(format.c_str(), kReached, fmt::make_format_args(mark));
        const std::size_t at = words.find(mark);
        // A translation without the placeholder leaves no marker: all its words stay in the label
        // and the reward stands alone.
        std::string before = at == std::string::npos ? words : words.substr(0, at);
        while (!before.empty() && (before.back() == '\n' || before.back() == '\r')) before.pop_back();
        const std::string after = at == std::string::npos ? std::string() : words.substr(at + mark.size());
        t->text = before;
        big->text = reward + after;
    }
    AnnounceReached();
}

// What the window shows, said in one go: its title, its words and the reward.
void DisplayGoalReward::AnnounceReached() {
    // Reads the labels themselves, so it must run after both texts are set. Line breaks become
    // single spaces: "week!\r\n\r\nYour" is said as "week! Your".
    std::string said = Engine::Tr("Well done!");
    for (const Engine::Text* t : {goalReachedModalText.get(), goalReachedRewardText.get()}) {
        if (!t || t->text.empty()) continue;
        said += ' ';
        for (char c : t->text) {
            if (c == '\r') continue;
            if (c != '\n') said += c;
            else if (said.back() != ' ') said += ' ';
        }
    }
    while (!said.empty() && said.back() == ' ') said.pop_back();
    Engine::AccessibilitySystem::Announce(runtime(), said);
}

}  // namespace Larkspur::Goal
