/*
 * Turns batches of audio events into sounds on SDL_mixer channels. Play opens the device when a
 * batch first holds a sound, asks ChunkFor for the converted clip and starts it on a free channel.
 * Two records tie channels back to sources: owner_ holds the last source put on each channel,
 * mainChannel_ the channel of a source's latest replacing play. Both are read together with the
 * mixer's playing state, since neither is updated when a sound ends by itself.
 */
#include "desktop/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "desktop/MixerLibrary.h"
#include "desktop/SdlLibrary.h"
#include "engine/media/AudioClip.h"
#include "engine/store/Log.h"

namespace Desktop {

namespace {
constexpr int kChannels = 16;
}

AudioOutput::AudioOutput() = default;

bool AudioOutput::Open() {
    // One attempt settles it: after a failure, later calls return false without loading or logging
    // again.
    if (tried_) return open_;
    tried_ = true;
    if (const Engine::Result<const SdlLibrary*> sdl = SdlLibrary::Get(); !sdl) {
        Engine::Log::Warning("no sound: " + sdl.reason());
        return false;
    }
    const Engine::Result<const MixerLibrary*> mixer = MixerLibrary::Get();
    if (!mixer) {
        Engine::Log::Warning("no sound: " + mixer.reason());
        return false;
    }
    mix_ = *mixer;
    if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Warning(std::string("no sound: ") + Sdl().SDL_GetError());
        return false;
    }
    // Noted before the device opens, so the destructor quits the subsystem even when a later step
    // fails.
    audioInit_ = true;
    if (mix_->OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        Engine::Log::Warning(std::string("no sound: ") + Sdl().SDL_GetError());
        return false;
    }
    Uint16 format = 0;
    // The device may run at another rate or channel count than asked for, so Convert works from
    // the values read here. Its samples are 16-bit, so another format is refused.
    if (mix_->QuerySpec(&frequency_, &format, &channels_) == 0 || format != AUDIO_S16SYS) {
        Engine::Log::Warning("no sound: the audio device has an unexpected format");
        mix_->CloseAudio();
        return false;
    }
    mix_->AllocateChannels(kChannels);
    owner_.assign(kChannels, 0);
    open_ = true;
    return true;
}

AudioOutput::~AudioOutput() {
    if (open_) {
        mix_->HaltChannel(-1);
        // The chunks go before the mixer closes.
        for (auto& [clip, c] : chunks_)
            if (c.chunk) mix_->FreeChunk(c.chunk);
        chunks_.clear();
        mix_->CloseAudio();
    }
    if (audioInit_) Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::int16_t> AudioOutput::Convert(const Engine::AudioClip& clip, int frequency, int channels) {
    const auto& in = clip.samples();
    if (in.empty() || clip.frequency() <= 0 || frequency <= 0 || channels <= 0) return {};
    const double step = static_cast<double>(clip.frequency()) / frequency;
    // Positions run up to the last input sample: 4 samples taken from 24000 to 48000 Hz give a
    // step of 0.5 and floor(3 / 0.5) + 1 = 7 frames. The empty check above keeps size() - 1 from
    // wrapping.
    const auto frames = static_cast<std::size_t>(std::floor(static_cast<double>(in.size() - 1) / step)) + 1;
    std::vector<std::int16_t> out;
    out.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto k = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(k);
        const double a = in[k], b = k + 1 < in.size() ? in[k + 1] : in[k];
        const double v = std::clamp(a + (b - a) * f, -1.0, 1.0);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < channels; ++c) out.push_back(s);
    }
    return out;
}

Mix_Chunk* AudioOutput::ChunkFor(const std::shared_ptr<const Engine::AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it == chunks_.end()) {
        Chunk c;
        c.clip = clip;
        c.samples = Convert(*clip, frequency_, channels_);
        // A clip that converts to nothing is kept with a null chunk, so it is not converted again.
        // QuickLoad_RAW does not copy: the chunk points into samples, whose buffer stays put when
        // the vector is moved into the map.
        if (!c.samples.empty())
            c.chunk = mix_->QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                          static_cast<Uint32>(c.samples.size() * sizeof(std::int16_t)));
        it = chunks_.emplace(clip.get(), std::move(c)).first;
    }
    return it->second.chunk;
}

void AudioOutput::StopSource(std::uint64_t source) {
    // All channels are searched because one-shots are not in mainChannel_.
    for (int ch = 0; ch < static_cast<int>(owner_.size()); ++ch)
        if (owner_[ch] == source && mix_->Playing(ch)) mix_->HaltChannel(ch);
    mainChannel_.erase(source);
}

void AudioOutput::Play(const std::vector<Engine::AudioEvent>& events) {
    if (!open_) {
        // Nothing to stop before the first sound; the device opens for a sound to play.
        const bool sound = std::any_of(events.begin(), events.end(), [](const Engine::AudioEvent& e) {
            return e.kind != Engine::AudioEvent::Kind::Stop && e.data;
        });
        if (!sound || !Open()) return;
    }
    for (const Engine::AudioEvent& e : events) {
        if (e.kind == Engine::AudioEvent::Kind::Stop) {
            StopSource(e.source);
            continue;
        }
        if (!e.data) continue;
        if (e.kind == Engine::AudioEvent::Kind::Play) {
            if (auto it = mainChannel_.find(e.source); it != mainChannel_.end()) {
                // The channel may have gone to another source since, so its owner is checked
                // before it is halted.
                if (owner_[it->second] == e.source && mix_->Playing(it->second)) mix_->HaltChannel(it->second);
                mainChannel_.erase(it);
            }
        }
        Mix_Chunk* chunk = ChunkFor(e.data);
        if (!chunk) continue;
        const int ch = mix_->PlayChannelTimed(-1, chunk, e.loop ? -1 : 0, -1);
        if (ch < 0) continue;  // every channel busy: the sound is dropped, as a phone would
        // A gain of 0.5 becomes 64 of the mixer's 128.
        mix_->Volume(ch, static_cast<int>(std::lround(std::clamp(e.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
        owner_[ch] = e.source;
        if (e.kind == Engine::AudioEvent::Kind::Play) mainChannel_[e.source] = ch;
    }
}

void AudioOutput::StopAll() {
    if (open_) mix_->HaltChannel(-1);
    mainChannel_.clear();
}

}  // namespace Desktop
