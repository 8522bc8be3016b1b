/*
 * Keeps the sounds a source has started as voices and works out from the frame clock which still
 * sound. Play, PlayOneShot and Stop change the voices, then send an event through Record to the
 * runtime's AudioSystem. Voices that run out are not removed at once, so readers test each with
 * Sounding.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSystem.h"

namespace Engine {

std::uint64_t AudioSource::NextId() {
    static std::uint64_t next = 0;
    return ++next;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (isPlaying()) Stop();
}

double AudioSource::Now() const { return runtime().time().time; }

bool AudioSource::Sounding(const Voice& v, double now) const {
    return v.loop || now < v.start + static_cast<double>(v.clip->length());
}

void AudioSource::Record(AudioEvent::Kind kind, const std::shared_ptr<AudioClip>& c, float vol, bool looping) {
    AudioEvent e;
    e.kind = kind;
    e.time = Now();
    e.source = id_;
    e.loop = looping;
    e.volume = vol;
    if (c) {
        e.clip = c->name;
        e.data = c;
    }
    // The gain is worked out once, from mute and the mixer levels at this moment; later changes do
    // not alter the event.
    float gain = mute ? 0.0f : std::max(0.0f, vol);
    if (outputAudioMixerGroup) {
        e.group = outputAudioMixerGroup->name;
        if (auto mixer = outputAudioMixerGroup->audioMixer()) gain *= mixer->GroupGain(*outputAudioMixerGroup);
    }
    e.gain = gain;
    AudioSystem::Of(runtime()).Record(std::move(e));
}

void AudioSource::Play() {
    if (!clip) return;
    // Only the earlier main voice goes; one-shots play on.
    std::erase_if(voices_, [](const Voice& v) { return v.main; });
    voices_.push_back(Voice{clip, Now(), loop, true});
    Record(AudioEvent::Kind::Play, clip, volume, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    const double now = Now();
    // Drops finished voices, so repeated one-shots do not pile up.
    std::erase_if(voices_, [&](const Voice& v) { return !Sounding(v, now); });
    voices_.push_back(Voice{oneShot, now, false, false});
    Record(AudioEvent::Kind::PlayOneShot, oneShot, volume * volumeScale, false);
}

void AudioSource::Stop() {
    // Asked before clearing, so a source already silent records no stop.
    const bool any = isPlaying();
    voices_.clear();
    if (any) Record(AudioEvent::Kind::Stop, nullptr, 0, false);
}

bool AudioSource::isPlaying() const {
    const double now = Now();
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return Sounding(v, now); });
}

float AudioSource::time() const {
    const double now = Now();
    for (const auto& v : voices_) {
        if (!v.main || !Sounding(v, now)) continue;
        const double len = v.clip->length();
        double t = now - v.start;
        // 3.5 seconds into a looping 2-second clip gives 1.5; a zero length skips fmod, which
        // would give NaN.
        if (v.loop && len > 0) t = std::fmod(t, len);
        return static_cast<float>(t);
    }
    return 0;
}

}  // namespace Engine
