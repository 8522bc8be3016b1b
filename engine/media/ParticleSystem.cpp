/*
 * Runs a particle emitter step by step: OnUpdate passes the frame time to Simulate, which first
 * ages, moves and removes the live particles and then, while emitting, adds new ones through
 * Spawn. Play and Stop switch the flags that Simulate acts on; playing_ can outlast emitting_, so
 * live particles finish after emission ends. The place in the cycle, the burst counts and the
 * fractional carry persist between steps, so emission follows elapsed time rather than the number
 * of frames.
 */
#include "engine/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/RectGeometry.h"

namespace Engine {

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::OnUpdate() {
    Simulate(runtime().time().deltaTime);
    // Particles are drawn from this system, not from the UI frame: it asks for every frame it moves.
    if (isPlaying() || !particles_.empty()) runtime().RequestFrame();
}

float ParticleSystem::Random01() {
    // Seeded at the first draw after a start, so a seed set after Play still counts.
    if (!seeded_) {
        rng_ = randomSeed;
        seeded_ = true;
    }
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Live particles are kept: a Play after Stop(false) starts a new run among those still flying.
void ParticleSystem::Restart() {
    seeded_ = false;
    time_ = 0;
    delayLeft_ = std::max(0.0f, main.startDelay);
    emitCarry_ = 0;
    burstsFired_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Play() {
    if (playing_ && paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_) return;
    Restart();
    playing_ = true;
    emitting_ = true;
    paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    paused_ = false;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // A full system drops the particle before drawing random numbers, so a dropped one does not
    // advance the generator.
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    const float deg = std::numbers::pi_v<float> / 180.0f;
    // With angle 90 and arc 60 the direction falls between 60 and 120 degrees. The order of the
    // Random01 calls from here on is part of what a seed reproduces; each is drawn even when its
    // random range is 0.
    const float dirAngle = (shape.angle + (Random01() - 0.5f) * shape.arc) * deg;
    const Vector2 dir{std::cos(dirAngle), std::sin(dirAngle)};
    Particle p;
    p.position = dir * shape.radius;
    if (main.simulationSpace == SimulationSpace::World) p.position = p.position + RectGeometry::WorldPosition(object());
    p.velocity = dir * (main.startSpeed + Random01() * main.startSpeedRandom);
    // The minimum keeps the division by lifetime in Simulate defined.
    p.lifetime = std::max(0.001f, main.startLifetime + Random01() * main.startLifetimeRandom);
    p.startSize = p.size = main.startSize + Random01() * main.startSizeRandom;
    p.rotation = main.startRotation + Random01() * main.startRotationRandom;
    p.angularVelocity = main.angularVelocity;
    p.startColor = p.color = main.startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Age and move what lives.
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= main.gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Dead particles go before colour and size are worked out, and before emission, so their
    // places under maxParticles are free in this same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    for (auto& p : particles_) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.color = p.startColor;
        if (main.fadeOverLifetime) p.color.a *= 1 - life;
        p.size = p.startSize * Lerp(1, main.endSizeMultiplier, life);
    }

    if (playing_ && emitting_) {
        float step = dt;
        // The delay uses up only its part of the step: with 0.3 left and a step of 0.5, emission
        // still gets 0.2.
        if (delayLeft_ > 0) {
            const float used = std::min(delayLeft_, step);
            delayLeft_ -= used;
            step -= used;
        }
        if (step > 0) {
            const double cycle = std::max(0.001f, main.duration);
            double t = time_ + step;
            // Bursts and the steady rate up to the end of this cycle; a looping system wraps.
            while (true) {
                // One pass covers one cycle at most. With duration 5, time_ 4.9 and a step of 0.3,
                // the first pass runs to 5 and the second from 0 to 0.2.
                const double end = std::min(t, cycle);
                if (emission.enabled) {
                    burstsFired_.resize(emission.bursts.size(), 0);  // bursts set after Play
                    for (size_t i = 0; i < emission.bursts.size(); ++i) {
                        const Burst& b = emission.bursts[i];
                        // The count of firings so far gives the next due time: time 1, interval
                        // 0.5 and 3 cycles fire at 1, 1.5 and 2. A long step catches up on
                        // several; one due after the cycle's end is not fired.
                        while (burstsFired_[i] < std::max(1, b.cycles) &&
                               b.time + static_cast<double>(burstsFired_[i]) * b.interval <= end + 1e-6) {
                            Emit(b.count);
                            ++burstsFired_[i];
                        }
                    }
                    // Fractions carry over: at 10 per second and steps of 0.016 each adds 0.16, so
                    // the seventh reaches 1.12, spawns one and leaves 0.12.
                    emitCarry_ += static_cast<double>(emission.rateOverTime) * (end - time_);
                    while (emitCarry_ >= 1 - 1e-6) {  // the frame times' rounding must not lose one
                        Spawn();
                        emitCarry_ -= 1;
                    }
                }
                time_ = end;
                if (t < cycle) break;
                if (!main.loop) {
                    emitting_ = false;
                    break;
                }
                t -= cycle;
                time_ = 0;
                burstsFired_.assign(emission.bursts.size(), 0);
                if (t <= 0) break;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// Local particles move along with the object, but its rotation and scale are not applied to their
// offsets.
Vector2 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == SimulationSpace::World) return p.position;
    return RectGeometry::WorldPosition(object()) + p.position;
}

}  // namespace Engine
