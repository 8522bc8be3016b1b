#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioMixerGroup.h"

namespace Engine {

// A tree of groups under a master group, and exposed float parameters in decibels that set
// their volumes. -80 dB stands for silence; levels are held between -80 and +20 dB.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kSilence = -80;
    static constexpr float kMaxLevel = 20;

    // A mixer with a master group of that name (controlled by masterParameter when given).
    static std::shared_ptr<AudioMixer> Create(std::string name, std::string masterName = "Master",
                                              std::string masterParameter = "");

    std::string name;

    // A group under parent (the master group when null); its volume parameter is exposed with
    // 0 dB when it is not yet.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string groupName, std::string volumeParameter = "",
                                              const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
    void ExposeParameter(const std::string& parameter, float defaultLevel = 0);
    bool IsExposed(const std::string& parameter) const { return params_.count(parameter) > 0; }

    // False (and a warning) for a parameter that is not exposed.
    bool SetFloat(const std::string& parameter, float level);
    bool GetFloat(const std::string& parameter, float& level) const;
    // Back to its default level.
    bool ClearFloat(const std::string& parameter);

    std::shared_ptr<AudioMixerGroup> master() const { return groups_.front(); }
    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }
    // Groups whose path from the master group starts with the text ("Master" finds them all,
    // "Master/Clicks" that group and the ones under it); a bare group name finds the groups
    // of that name anywhere. In the order they were added.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;

    // The linear gain of a group: its level and its parents', as factors.
    float GroupGain(const AudioMixerGroup& group) const;
    static float DecibelsToGain(float level);

private:
    struct Param {
        float value;
        float defaultValue;
    };
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Param> params_;
};

}  // namespace Engine
