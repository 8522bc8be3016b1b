#pragma once
#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/tween/TweenState.h"

namespace Engine {

// Unclamped interpolation, so that overshooting eases overshoot the value too.
inline float TweenLerp(float a, float b, float e) { return a + (b - a) * e; }
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float e) { return {TweenLerp(a.x, b.x, e), TweenLerp(a.y, b.y, e)}; }
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float e) {
    return {TweenLerp(a.x, b.x, e), TweenLerp(a.y, b.y, e), TweenLerp(a.z, b.z, e)};
}
inline Color TweenLerp(Color a, Color b, float e) {
    return {TweenLerp(a.r, b.r, e), TweenLerp(a.g, b.g, e), TweenLerp(a.b, b.b, e), TweenLerp(a.a, b.a, e)};
}

// A tween of one value read through a getter and written through a setter. The start value is
// read when the tween starts (after its delay), so a tween appended to a sequence starts from
// wherever the tweens before it left the value.
template <typename T>
class ValueTweenState : public TweenState {
public:
    ValueTweenState(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

    const T& startValue() const { return start_; }
    const T& endValue() const { return end_; }

protected:
    void Begin() override { start_ = getter_(); }
    void Render(float e) override { setter_(TweenLerp(start_, end_, e)); }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
};

}  // namespace Engine
