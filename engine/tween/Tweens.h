#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/TweenTarget.h"
#include "engine/tween/ValueTweenState.h"

namespace Engine {

// The tween factories. Each makes a tween on the current runtime's TweenSystem (added to the
// runtime when it has none) that starts playing at once with the default ease (OutQuad), one
// pass and no delay; the start value is read when it starts. Tweens of an object's rect are
// named by the rect (`Kill(object.rect)`) and by the object (`Kill(object)` kills every tween
// of the object and of its components); they stop silently once the object is destroyed.
class Tweens {
public:
    // Any value (float, Vector2, Vector3, Color) through a getter and a setter. Give a target
    // for Kill and IsTweening and, when it is an object or component, for stopping the tween
    // once it is destroyed.
    template <typename G, typename S>
    static Tween To(G getter, S setter, std::decay_t<std::invoke_result_t<G>> end, float duration,
                    TweenTarget target = {}) {  // NOLINT(performance-unnecessary-value-param): it is moved on
        using T = std::decay_t<std::invoke_result_t<G>>;
        auto state = std::make_shared<ValueTweenState<T>>(std::function<T()>(std::move(getter)),
                                                          std::function<void(T)>(std::move(setter)), end);
        return Start(std::move(state), duration, std::move(target));
    }

    // Rect tweens. The local position is the pivot's offset from the parent's pivot
    // (RectLayout::LocalPosition); moving it moves the anchored position.
    static Tween AnchorPos(Object& object, Vector2 to, float duration);
    static Tween LocalMove(Object& object, Vector2 to, float duration);
    static Tween LocalMoveX(Object& object, float x, float duration);
    static Tween Scale(Object& object, float uniform, float duration);
    static Tween Scale(Object& object, Vector3 to, float duration);
    // Local rotation in degrees.
    static Tween Rotate(Object& object, float degrees, float duration);

    // Opacity of a float (a group's alpha) or of a colour's alpha, and a whole colour. The target
    // defaults to the value itself; pass the component that holds it so that the tween stops
    // with it and is killed by it.
    static Tween Fade(float& alpha, float to, float duration, TweenTarget target = {});
    static Tween Fade(Color& color, float to, float duration, TweenTarget target = {});
    static Tween ColorTo(Color& color, Color to, float duration, TweenTarget target = {});

    // Opacity of a component with a float `alpha` (a canvas group) or a Color `color` (an
    // image), and the colour of the latter; named by the component.
    template <typename G>
    requires std::is_base_of_v<Component, G> && requires(G& g) {
        { g.alpha } -> std::convertible_to<float>;
    }
    static Tween Fade(G& group, float to, float duration) {
        return Fade(group.alpha, to, duration, TweenTarget(group));
    }
    template <typename I>
    requires std::is_base_of_v<Component, I> &&
        std::is_same_v<std::remove_cvref_t<decltype(std::declval<I&>().color)>, Color>
    static Tween Fade(I& image, float to, float duration) {
        return Fade(image.color, to, duration, TweenTarget(image));
    }
    template <typename I>
    requires std::is_base_of_v<Component, I> &&
        std::is_same_v<std::remove_cvref_t<decltype(std::declval<I&>().color)>, Color>
    static Tween ColorTo(I& image, Color to, float duration) {
        return ColorTo(image.color, to, duration, TweenTarget(image));
    }

    static Engine::Sequence Sequence();

    // Kills the tweens of a target (see TweenSystem::Kill).
    static int Kill(const TweenTarget& target, bool complete = false);
    static bool IsTweening(const TweenTarget& target);
    static int KillAll(bool complete = false);

private:
    static Tween Start(std::shared_ptr<TweenState> state, float duration, TweenTarget target);
    static TweenTarget RectOf(Object& object) { return TweenTarget::PartOf(&object.rect, object); }
};

}  // namespace Engine
