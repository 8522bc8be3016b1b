#pragma once
#include <memory>
#include <string>

#include "engine/media/AudioClip.h"
#include "engine/media/ClipLibrary.h"

namespace Larkspur::Audio {

// The app's sounds, made by the synthesiser when first asked for (at start-up): the four
// clicks and the clips that components own. The falling star lasts exactly
// fallingStarLength seconds, because the goal-reached window waits for it.
class AppClips {
public:
    static constexpr const char* NormalClick = "NormalClick";
    static constexpr const char* BackClick = "BackClick";
    static constexpr const char* ConfirmClick = "ConfirmClick";
    static constexpr const char* WarningClick = "WarningClick";
    static constexpr const char* StarGiven = "StarGiven";
    static constexpr const char* StarTaken = "StarTaken";
    static constexpr const char* FallingStar = "FallingStar";
    static constexpr const char* ChartOpened = "ChartOpened";
    static constexpr const char* PinRight = "PinRight";
    static constexpr const char* PinWrong = "PinWrong";
    static constexpr const char* GoalReached = "GoalReached";
    static constexpr const char* ReminderConfirmed = "ReminderConfirmed";

    static constexpr float fallingStarLength = 1.0f;
    static constexpr int sampleRate = 22050;

    // The clips, made once.
    static const Engine::ClipLibrary& Library();
    // A clip by its name above; nullptr for any other name.
    static std::shared_ptr<Engine::AudioClip> Get(const std::string& name) { return Library().Get(name); }
    // Makes a fresh set.
    static Engine::ClipLibrary Build(int rate = sampleRate);
};

}  // namespace Larkspur::Audio
