#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Particle.h"

namespace Engine {

// Emits and moves particles, simulated once per frame in its update step (and by Simulate).
// Particles start at the emitter (or on a circle of shape.radius around it), fly off in a
// direction within the shape's arc at startSpeed, and die at the end of their lifetime.
// Random choices come from a generator seeded with randomSeed each time the system starts
// from the beginning, so a run is the same every time.
class ParticleSystem : public Component {
public:
    enum class SimulationSpace { Local, World };

    struct MainModule {
        float duration = 5;  // of one emission cycle
        bool loop = true;
        float startDelay = 0;
        float startLifetime = 5;
        float startLifetimeRandom = 0;  // up to this much is added at random
        float startSpeed = 5;
        float startSpeedRandom = 0;
        float startSize = 1;
        float startSizeRandom = 0;
        float startRotation = 0;
        float startRotationRandom = 0;
        float angularVelocity = 0;
        Color startColor = Color::White();
        float gravity = 0;  // units per second squared, downwards
        int maxParticles = 1000;
        bool playOnAwake = true;
        // Fade the alpha to 0 over each particle's life.
        bool fadeOverLifetime = false;
        float endSizeMultiplier = 1;  // size at the end of life, as a multiple of the start size
        SimulationSpace simulationSpace = SimulationSpace::Local;
    };

    struct Burst {
        float time = 0;
        int count = 10;
        int cycles = 1;
        float interval = 0.01f;
    };

    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        std::vector<Burst> bursts;
    };

    struct ShapeModule {
        float radius = 0;  // particles start on a circle of this radius
        float angle = 90;  // direction of emission in degrees (90: up)
        float arc = 360;   // spread of directions around it in degrees
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    std::uint32_t randomSeed = 1;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Starts emitting from the beginning (or goes on after a pause).
    void Play();
    // Stops emitting; live particles finish their lives unless cleared.
    void Stop(bool clear = false);
    void Pause() { paused_ = true; }
    void Clear() { particles_.clear(); }
    // Emits particles at once.
    void Emit(int count);
    // Advances the system by dt seconds.
    void Simulate(float dt);

    // Playing: started and not stopped, until a system that does not loop has emitted its
    // cycle and its last particle has died.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return static_cast<float>(time_); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // A particle's position in world space (see Physics2D).
    Vector2 WorldPosition(const Particle& p) const;

private:
    float Random01();
    void Spawn();
    void Restart();

    std::vector<Particle> particles_;
    std::vector<int> burstsFired_;
    std::uint64_t rng_ = 1;
    bool seeded_ = false;
    double time_ = 0;  // in the emission cycle
    float delayLeft_ = 0;
    double emitCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
};

}  // namespace Engine
