#pragma once
#include "engine/core/Math.h"

namespace Desktop {

// How the window shakes while the simulated phone vibrates: a quick side-to-side wobble of a
// few pixels that lasts as long as the vibration (a little at least, a second and a half at
// most) and eases out at the end. Timed by the frame clock.
class WindowShake {
public:
    static constexpr float kMinSeconds = 0.08f;
    static constexpr float kMaxSeconds = 1.5f;
    static constexpr float kPixels = 5;

    // strength 0..1 (the vibration's amplitude; 1 for the default).
    void Start(double now, float seconds, float strength = 1);
    void Stop() { until_ = 0; }
    bool active(double now) const { return now < until_; }
    Engine::Vector2 Offset(double now) const;

private:
    double start_ = 0;
    double until_ = 0;
    float strength_ = 1;
};

}  // namespace Desktop
