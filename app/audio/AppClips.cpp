/*
 * Builds the app's sound clips from synthesised tones instead of loading recordings. Note and Tick
 * prepare single tones, Build combines them into named clips in a new library, and Library keeps
 * one such set for the whole run. Tones are either laid over each other with Add or placed one
 * after another with Then, whose second argument is the gap in seconds.
 */
#include "app/audio/AppClips.h"

#include <algorithm>

#include "engine/media/ClipSynth.h"

namespace Larkspur::Audio {

using Engine::ClipSynth;
using Tone = ClipSynth::Tone;
using Wave = ClipSynth::Wave;

namespace {

Tone Note(float hz, float duration, float amplitude, Wave wave = Wave::Sine, float endHz = 0) {
    Tone t;
    t.wave = wave;
    t.startHz = hz;
    t.endHz = endHz;
    t.duration = duration;
    t.amplitude = amplitude;
    // The last value is capped at 0.03 and shrinks for notes under 0.075 s, so that it fits them:
    // a 0.035 s note gets 0.014.
    t.envelope = {0.003f, duration * 0.3f, 0.6f, std::min(0.03f, duration * 0.4f)};
    return t;
}

Tone Tick(float amplitude) {
    Tone t = Note(0, 0.008f, amplitude, Wave::Noise);
    // The first, second and last values add up to exactly the tick's 0.008 s; those that Note
    // derives would come to 0.0086 s.
    t.envelope = {0.001f, 0.004f, 0.3f, 0.003f};
    return t;
}

}  // namespace

Engine::ClipLibrary AppClips::Build(int rate) {
    Engine::ClipLibrary lib;
    // Each clip gets its own synthesiser, so no tones carry over from the one before.
    auto make = [&](const char* name, auto&& fill) {
        ClipSynth s(rate);
        fill(s);
        lib.Add(s.Build(name));
    };
    // Clicks: short, each kind its own pitch movement.
    make(NormalClick, [](ClipSynth& s) { s.Add(Tick(0.25f)).Add(Note(1400, 0.035f, 0.45f)); });
    make(BackClick, [](ClipSynth& s) { s.Add(Tick(0.2f)).Add(Note(900, 0.06f, 0.45f, Wave::Sine, 600)); });
    make(ConfirmClick, [](ClipSynth& s) { s.Add(Note(880, 0.045f, 0.4f)).Then(Note(1320, 0.07f, 0.4f), 0.01f); });
    make(WarningClick, [](ClipSynth& s) {
        s.Add(Note(330, 0.07f, 0.22f, Wave::Square)).Then(Note(262, 0.1f, 0.22f, Wave::Square), 0.03f);
    });
    // Stars.
    make(StarGiven, [](ClipSynth& s) {
        s.Add(Note(900, 0.16f, 0.4f, Wave::Sine, 1800)).Add(Note(2700, 0.12f, 0.12f, Wave::Triangle));
    });
    make(StarTaken, [](ClipSynth& s) { s.Add(Note(700, 0.14f, 0.4f, Wave::Triangle, 350)); });
    make(FallingStar, [](ClipSynth& s) {
        // A whistle gliding down over the whole second, with a breath of air under it.
        Tone whistle = Note(2200, fallingStarLength, 0.35f, Wave::Sine, 500);
        whistle.envelope = {0.05f, 0.3f, 0.7f, 0.25f};
        Tone air = Note(0, fallingStarLength, 0.05f, Wave::Noise);
        air.envelope = {0.2f, 0.3f, 0.5f, 0.4f};
        s.Add(whistle).Add(air).SetLength(fallingStarLength);
    });
    // Charts and PIN.
    make(ChartOpened, [](ClipSynth& s) {
        s.Add(Note(523.25f, 0.12f, 0.3f)).Add(Note(783.99f, 0.25f, 0.3f)).Then(Note(1046.5f, 0.2f, 0.2f));
    });
    make(PinRight, [](ClipSynth& s) { s.Add(Note(660, 0.08f, 0.35f)).Then(Note(990, 0.12f, 0.35f), 0.02f); });
    make(PinWrong, [](ClipSynth& s) {
        s.Add(Note(185, 0.12f, 0.25f, Wave::Square)).Then(Note(175, 0.16f, 0.25f, Wave::Square), 0.05f);
    });
    // Goal: a rising arpeggio and a held chord.
    make(GoalReached, [](ClipSynth& s) {
        const float arpeggio[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        for (float hz : arpeggio) s.Then(Note(hz, 0.11f, 0.3f, Wave::Triangle), 0.01f);
        const float chord[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        // Read once, before the chord is added, so that its four notes share one start, 0.02 s
        // after the arpeggio ends.
        const float at = s.end() + 0.02f;
        for (float hz : chord) {
            Tone t = Note(hz, 0.55f, 0.14f, Wave::Triangle);
            t.at = at;
            t.envelope = {0.01f, 0.15f, 0.7f, 0.25f};
            s.Add(t);
        }
    });
    make(ReminderConfirmed,
         [](ClipSynth& s) { s.Add(Note(784, 0.09f, 0.35f)).Then(Note(1046.5f, 0.15f, 0.35f), 0.02f); });
    return lib;
}

const Engine::ClipLibrary& AppClips::Library() {
    // Built on the first call, at the default rate; later calls return this same set.
    static const Engine::ClipLibrary library = Build();
    return library;
}

}  // namespace Larkspur::Audio
