/*
 * Chained building calls for a sequence, each forwarded to the shared state and ignored on an
 * empty handle. A tween that the state refuses is dropped with the chain unbroken.
 */
#include "engine/tween/Sequence.h"

namespace Engine {

Sequence& Sequence::Append(const Tween& tween) {
    if (seq()) seq()->Place(seq()->length(), tween.state());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // Callbacks and intervals do not move lastStart, so a join after them still pairs with the
    // last placed tween.
    if (seq()) seq()->Place(seq()->lastStart(), tween.state());
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
    if (seq()) seq()->Place(at, tween.state());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (seq()) seq()->Extend(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (seq()) seq()->PlaceCallback(seq()->length(), std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    if (seq()) seq()->PlaceCallback(at, std::move(fn));
    return *this;
}

}  // namespace Engine
