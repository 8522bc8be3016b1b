/*
 * Turns each request into a getter and a setter over a raw pointer to the value, which To wraps in
 * a state and passes to Start. Start fills in the settings and registers the state with the
 * current TweenSystem, which advances it from then on. Kill, KillAll and IsTweening forward to
 * that same system.
 */
#include "engine/tween/Tweens.h"

#include "engine/ui/RectLayout.h"

namespace Engine {

Tween Tweens::Start(std::shared_ptr<TweenState> state, float duration, TweenTarget target) {
    // A negative or NaN duration fails the comparison and becomes 0.
    state->duration = duration > 0 ? duration : 0;
    state->SetEase(Ease::OutQuad);
    state->target = std::move(target);
    return TweenSystem::Current().Add(std::move(state));
}

Tween Tweens::AnchorPos(Object& object, Vector2 to, float duration) {
    Object* o = &object;
    // The lambdas keep only a raw pointer; the life token from RectOf stops the tween once the
    // object is destroyed.
    return To([o] { return o->rect.anchoredPosition; }, [o](Vector2 v) { o->rect.anchoredPosition = v; }, to, duration,
              RectOf(object));
}

Tween Tweens::LocalMove(Object& object, Vector2 to, float duration) {
    Object* o = &object;
    return To([o] { return RectLayout::LocalPosition(*o); }, [o](Vector3 v) { RectLayout::SetLocalPosition(*o, v); },
              Vector3{to.x, to.y, 0}, duration, RectOf(object));
}

Tween Tweens::LocalMoveX(Object& object, float x, float duration) {
    Object* o = &object;
    return To([o] { return RectLayout::LocalPosition(*o).x; }, [o](float v) { RectLayout::SetLocalX(*o, v); }, x,
              duration, RectOf(object));
}

Tween Tweens::Scale(Object& object, float uniform, float duration) {
    return Scale(object, Vector3{uniform, uniform, uniform}, duration);
}

Tween Tweens::Scale(Object& object, Vector3 to, float duration) {
    Object* o = &object;
    return To([o] { return o->rect.localScale; }, [o](Vector3 v) { o->rect.localScale = v; }, to, duration,
              RectOf(object));
}

Tween Tweens::Rotate(Object& object, float degrees, float duration) {
    Object* o = &object;
    // Degrees are interpolated as plain numbers, without wrapping: from 350 to 10 the halfway
    // value is 180, a turn back of 340 degrees.
    return To([o] { return o->rect.localRotation; }, [o](float v) { o->rect.localRotation = v; }, degrees, duration,
              RectOf(object));
}

Tween Tweens::Fade(float& alpha, float to, float duration, TweenTarget target) {
    // The fallback target is just the float's address, with no life token, so alpha must then
    // outlive the tween.
    if (target.empty()) target = TweenTarget(alpha);
    float* a = &alpha;
    return To([a] { return *a; }, [a](float v) { *a = v; }, to, duration, std::move(target));
}

Tween Tweens::Fade(Color& color, float to, float duration, TweenTarget target) {
    if (target.empty()) target = TweenTarget(color);
    Color* c = &color;
    return To([c] { return c->a; }, [c](float v) { c->a = v; }, to, duration, std::move(target));
}

Tween Tweens::ColorTo(Color& color, Color to, float duration, TweenTarget target) {
    if (target.empty()) target = TweenTarget(color);
    Color* c = &color;
    return To([c] { return *c; }, [c](Color v) { *c = v; }, to, duration, std::move(target));
}

Engine::Sequence Tweens::Sequence() {
    auto state = std::make_shared<SequenceState>();
    // The system and the returned handle share this one state.
    TweenSystem::Current().Add(state);
    return Engine::Sequence(std::move(state));
}

int Tweens::Kill(const TweenTarget& target, bool complete) { return TweenSystem::Current().Kill(target, complete); }

bool Tweens::IsTweening(const TweenTarget& target) { return TweenSystem::Current().IsTweening(target); }

int Tweens::KillAll(bool complete) { return TweenSystem::Current().KillAll(complete); }

}  // namespace Engine
