/*
 * Checks playback, mixer levels and tone synthesis without any sound device, by reading the events
 * that the audio system records and the samples that the synth builds. The fixture starts a
 * runtime with one source routed to the Clicks group under Master; each test plays through it,
 * moves the frame clock with RunFor and looks at the last event. Silent clips are enough there,
 * since only their length matters. The synth tests need no runtime and measure pitch by counting
 * zero crossings.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/ClipSynth.h"
#include "engine/store/Log.h"

using namespace Engine;

namespace {

std::shared_ptr<AudioClip> Silence(const char* name, float seconds) {
    // At 1000 samples a second, 0.5 seconds becomes 500 samples. The cast cuts off any fraction of
    // a sample.
    return AudioClip::Create(name, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.0f));
}

struct AudioTest : ::testing::Test {
    Runtime rt;
    // Set when the scene is built and owned by it, so it is valid only after rt.Start() in SetUp.
    AudioSource* source = nullptr;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::Create("Mixer", "Master", "MasterVol");
    // Must come after mixer, from which it is made: members are initialized in the order they are
    // declared.
    std::shared_ptr<AudioMixerGroup> clicks = mixer->AddGroup("Clicks", "ClicksVol");
    void SetUp() override {
        rt.sceneManager().AddScene("S", [this](Scene& s) {
            Object& o = s.CreateObject("Audio");
            source = &o.AddComponent<AudioSource>();
            source->outputAudioMixerGroup = clicks;
        });
        rt.Start();
    }
    const std::vector<AudioEvent>& log() { return AudioSystem::Of(rt).log(); }
};

// The clip starts at 0.25 and is 0.5 long. After another 0.25 it is halfway, and after the next
// its time is up, so it no longer counts as playing.
TEST_F(AudioTest, PlayingIsRecordedAndLastsTheClipsLengthByTheFrameClock) {
    source->clip = Silence("Whistle", 0.5f);
    source->volume = 0.8f;
    rt.RunFor(0.25);
    source->Play();
    ASSERT_EQ(log().size(), 1u);
    const AudioEvent& e = log().back();
    EXPECT_EQ(e.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(e.clip, "Whistle");
    EXPECT_NEAR(e.time, 0.25, 1e-6);
    EXPECT_EQ(e.group, "Clicks");
    EXPECT_FLOAT_EQ(e.volume, 0.8f);
    // Volume is what the source asked for, gain is what is heard after the mixer. They are equal
    // here because both groups are at 0 dB.
    EXPECT_FLOAT_EQ(e.gain, 0.8f);
    EXPECT_TRUE(source->isPlaying());
    rt.RunFor(0.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-3);
    rt.RunFor(0.25);
    EXPECT_FALSE(source->isPlaying());
    // TakePending hands over the events and empties its queue, so the second call finds nothing.
    // The log keeps them.
    EXPECT_EQ(AudioSystem::Of(rt).TakePending().size(), 1u);
    EXPECT_TRUE(AudioSystem::Of(rt).TakePending().empty());
}

TEST_F(AudioTest, PlayCutsTheClipOffAndOneShotsPlayOnTopUntilStopped) {
    source->clip = Silence("Long", 2);
    source->Play();
    rt.RunFor(1);
    source->PlayOneShot(Silence("Click", 0.1f), 0.5f);
    EXPECT_EQ(log().back().kind, AudioEvent::Kind::PlayOneShot);
    EXPECT_FLOAT_EQ(log().back().volume, 0.5f);
    rt.RunFor(1.5);  // the long clip has ended, and the click long before it
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    rt.RunFor(0.5);
    source->Play();  // again from its start
    // The first of these two plays would have ended 2 seconds after its start, at 0.5 + 1.75 =
    // 2.25 it would be over. Only a clip restarted by the second Play is still running, at 1.75.
    rt.RunFor(1.75);
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(Silence("Click", 0.1f));
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(log().back().kind, AudioEvent::Kind::Stop);
    // Lists plain plays and one-shots in order, and leaves out the Stop.
    EXPECT_EQ(AudioSystem::Of(rt).PlayedClips(), (std::vector<std::string>{"Long", "Click", "Long", "Long", "Click"}));
}

TEST_F(AudioTest, MixerLevelsInDecibelsSetTheGainOfWhatPlays) {
    // A value that isn't the default, so that the 0 read next must have been written by GetFloat.
    float level = 5;
    EXPECT_TRUE(mixer->GetFloat("MasterVol", level));
    EXPECT_FLOAT_EQ(level, 0);
    {
        Log::Capture capture;
        // Only parameters exposed by a group can be set. An unknown name is refused with a warning
        // and isn't created by the attempt, as the GetFloat below shows.
        EXPECT_FALSE(mixer->SetFloat("MusicVol", -80));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "MusicVol"));
        EXPECT_FALSE(mixer->GetFloat("MusicVol", level));
    }
    struct Case {
        float master, clicks, gain;
    };
    // Gain is 10 to the power of dB / 20, and the levels of a group and its parent multiply:
    // -6.0206 dB gives 0.5, and twice that 0.25. A level of 40 is held to 20, which gives 10.
    const Case cases[] = {{0, 0, 1},    {-80, 0, 0}, {0, -80, 0}, {-6.0206f, 0, 0.5f}, {-6.0206f, -6.0206f, 0.25f},
                          {-200, 0, 0}, {40, 0, 10}};  // held to -80..+20 dB
    source->clip = Silence("Click", 0.1f);
    for (const auto& c : cases) {
        mixer->SetFloat("MasterVol", c.master);
        mixer->SetFloat("ClicksVol", c.clicks);
        source->Play();
        EXPECT_NEAR(log().back().gain, c.gain, 1e-3) << c.master << " / " << c.clicks;
    }
    EXPECT_TRUE(mixer->GetFloat("MasterVol", level));
    // The last case asked for 40, so this shows that the limited value is stored, not just applied
    // when playing.
    EXPECT_FLOAT_EQ(level, AudioMixer::kMaxLevel);
    mixer->ClearFloat("MasterVol");
    mixer->GetFloat("MasterVol", level);
    EXPECT_FLOAT_EQ(level, 0);
    // Master has been cleared and Clicks was left at 0, so without the mute the gain would be 1. A
    // muted play is still recorded.
    source->mute = true;
    source->Play();
    EXPECT_FLOAT_EQ(log().back().gain, 0);
}

TEST_F(AudioTest, GroupsAreFoundByNameOrPathAndKnowTheirMixerAndParameter) {
    auto music = mixer->AddGroup("Music", "MusicVol");
    auto ui = mixer->AddGroup("UI", "", clicks);
    EXPECT_EQ(ui->path(), "Master/Clicks/UI");
    // A path matches its group and everything below it: Master, Clicks, Music and UI. A single
    // name has to match whole, so "Mus" finds none.
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 4u);
    auto found = mixer->FindMatchingGroups("Master/Clicks");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], clicks);
    EXPECT_EQ(found[1], ui);
    ASSERT_EQ(mixer->FindMatchingGroups("Music").size(), 1u);
    EXPECT_EQ(mixer->FindMatchingGroups("Music")[0]->volumeParameter, "MusicVol");
    EXPECT_TRUE(mixer->FindMatchingGroups("Mus").empty());
    EXPECT_EQ(music->audioMixer(), mixer);
    EXPECT_TRUE(mixer->IsExposed("MusicVol"));
    mixer->SetFloat("ClicksVol", -80);
    // UI exposes no parameter of its own, so its silence can only come from Clicks. Music hangs
    // beside Clicks and keeps its full gain.
    EXPECT_FLOAT_EQ(mixer->GroupGain(*ui), 0);  // a parent's level counts
    EXPECT_FLOAT_EQ(mixer->GroupGain(*music), 1);
}

TEST_F(AudioTest, DeactivatingASourceStopsIt) {
    source->clip = Silence("Long", 2);
    source->Play();
    // No time has passed, so the clip can't have ended by itself.
    source->object().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(log().back().kind, AudioEvent::Kind::Stop);
}

// Zero crossings per second over a stretch of samples: twice the pitch of a plain tone.
double Crossings(const std::vector<float>& s, size_t from, size_t to, int rate) {
    int n = 0;
    // Starts at the second sample because each is compared with the one before. Zero counts as
    // positive, so a silent stretch has no crossings.
    for (size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    // Scales the count to one second: 400 crossings in 3200 samples at 8000 Hz give 1000, which is
    // a tone of 500 Hz. The stretch must not be empty, as its length is the divisor.
    return n * static_cast<double>(rate) / static_cast<double>(to - from);
}

TEST(ClipSynthTest, TonesMixAtTheirTimesWithTheirPitchAndEnvelope) {
    ClipSynth synth(8000);
    ClipSynth::Tone a;
    a.startHz = 500;
    a.duration = 0.5f;
    a.amplitude = 0.5f;
    synth.Add(a);
    ClipSynth::Tone chirp;
    chirp.startHz = 2000;
    chirp.endHz = 250;
    chirp.duration = 0.5f;
    // Starts 0.25 after the end of the first tone, so at 0.75 seconds or sample 6000, and ends at
    // 1.25 or sample 10000.
    synth.Then(chirp, 0.25f);
    auto clip = synth.Build("Test");
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->sampleCount(), 10000);
    EXPECT_FLOAT_EQ(clip->length(), 1.25f);
    const auto& s = clip->samples();
    // The stretch keeps clear of both ends of the tone, where the envelope changes its level.
    EXPECT_NEAR(Crossings(s, 400, 3600, 8000), 1000, 20);
    EXPECT_FLOAT_EQ(s[0], 0);  // the attack starts from silence
    float peak = 0, gap = 0;
    for (size_t i = 0; i < 4000; ++i) peak = std::max(peak, std::abs(s[i]));
    // Covers the pause between the tones, beginning a little after the first one's end at sample
    // 4000.
    for (size_t i = 4100; i < 6000; ++i) gap = std::max(gap, std::abs(s[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_EQ(gap, 0);
    // The chirp falls: far more crossings early than late.
    EXPECT_GT(Crossings(s, 6000, 6800, 8000), 2.5 * Crossings(s, 9000, 9800, 8000));
    // The same tones give the same samples; a fixed length pads with silence.
    auto again = ClipSynth(8000).Add(a).Then(chirp, 0.25f).SetLength(2).Build("Again");
    EXPECT_EQ(again->sampleCount(), 16000);
    // Compares the 10000 samples of the first clip with the start of the longer one.
    EXPECT_TRUE(std::equal(s.begin(), s.end(), again->samples().begin()));
}

}  // namespace
