/*
 * Turns decibel levels set by name into the linear gain of a group. Groups refer to their
 * parameter by name, so a level set with SetFloat takes effect at the next GroupGain call without
 * touching the group. The mixer holds its groups, while groups point back to it and to their
 * parents weakly, so no ownership cycle keeps them alive.
 */
#include "engine/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/store/Log.h"

namespace Engine {

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, std::string masterName, std::string masterParameter) {
    auto m = std::make_shared<AudioMixer>();
    m->name = std::move(name);
    auto master = std::make_shared<AudioMixerGroup>();
    master->name = std::move(masterName);
    master->volumeParameter = std::move(masterParameter);
    master->mixer_ = m;
    if (!master->volumeParameter.empty()) m->ExposeParameter(master->volumeParameter);
    // The master must stay at the front: master() reads groups_.front(), and AddGroup uses it as
    // the default parent.
    m->groups_.push_back(std::move(master));
    return m;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string groupName, std::string volumeParameter,
                                                      const std::shared_ptr<AudioMixerGroup>& parent) {
    auto g = std::make_shared<AudioMixerGroup>();
    g->name = std::move(groupName);
    g->volumeParameter = std::move(volumeParameter);
    g->mixer_ = weak_from_this();
    g->parent_ = parent ? parent : master();
    // A parameter shared with an earlier group keeps its current level; exposing it again would
    // reset it to 0 dB.
    if (!g->volumeParameter.empty() && !IsExposed(g->volumeParameter)) ExposeParameter(g->volumeParameter);
    groups_.push_back(g);
    return g;
}

void AudioMixer::ExposeParameter(const std::string& parameter, float defaultLevel) {
    const float v = std::clamp(defaultLevel, kSilence, kMaxLevel);
    params_[parameter] = Param{v, v};
}

bool AudioMixer::SetFloat(const std::string& parameter, float level) {
    auto it = params_.find(parameter);
    if (it == params_.end()) {
        Log::Warning(fmt::format("Audio mixer {0} has no exposed parameter {1}", name, parameter));
        return false;
    }
    // NaN and both infinities become silence, since clamp would pass a NaN on into the gain.
    it->second.value = std::isfinite(level) ? std::clamp(level, kSilence, kMaxLevel) : kSilence;
    return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& level) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    level = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.value = it->second.defaultValue;
    return true;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (const auto& g : groups_) {
        const std::string p = g->path();
        // The prefix must end at a slash or at the end of the path, so "Master/Click" does not
        // find "Master/Clicks".
        const bool underPath = p.compare(0, subPath.size(), subPath) == 0 &&
                               (p.size() == subPath.size() || p[subPath.size()] == '/' || subPath.empty());
        if (underPath || g->name == subPath) out.push_back(g);
    }
    return out;
}

float AudioMixer::DecibelsToGain(float level) {
    if (level <= kSilence) return 0;
    // 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
    return std::pow(10.0f, level / 20.0f);
}

// Multiplies up the parent chain: -20 dB under a master at -20 dB gives 0.1 * 0.1 = 0.01.
float AudioMixer::GroupGain(const AudioMixerGroup& group) const {
    float gain = 1;
    for (const AudioMixerGroup* g = &group; g;) {
        float level = 0;
        if (!g->volumeParameter.empty() && GetFloat(g->volumeParameter, level)) gain *= DecibelsToGain(level);
        auto p = g->parent();
        g = p.get();  // groups are held by the mixer, so the parent outlives this step
    }
    return gain;
}

}  // namespace Engine
