/*
 * Keeps child tweens sorted by start time and drives them from one play head. The base class turns
 * time into an eased fraction and calls Render, which becomes a MoveTo that positions the children
 * and runs the callbacks passed on the way. The cursor remembers the last position, which decides
 * direction and which callbacks are due. Placing things also updates the inherited duration, on
 * which the base class bases its timing.
 */
#include "engine/tween/SequenceState.h"

#include <algorithm>

#include "engine/store/Log.h"

namespace Engine {

bool SequenceState::Place(double at, const std::shared_ptr<TweenState>& tween) {
    if (!tween) return false;
    if (started()) {
        Log::Warning("A sequence that has started cannot take more tweens");
        return false;
    }
    // A child must be fresh and have a single driver; adding the sequence to itself would make it
    // render itself without end.
    if (tween.get() == this || tween->inSequence || tween->started() || !tween->active()) {
        Log::Warning("A tween that is in a sequence, has started or has ended cannot be added to a sequence");
        return false;
    }
    if (tween->loops < 0) {
        Log::Warning("An endless tween cannot go in a sequence: it plays one pass there");
        tween->loops = 1;
    }
    at = std::max(0.0, at);
    tween->inSequence = true;
    // Stable by start time, so that tweens starting together keep the order they were added in.
    auto pos = std::upper_bound(items_.begin(), items_.end(), at, [](double a, const Item& i) { return a < i.at; });
    items_.insert(pos, Item{at, tween});
    lastStart_ = at;
    // The child's delay and loops count as they are now, so set them before placing. At 2 with
    // delay 0.5, duration 1 and two loops, the end is 4.5.
    length_ = std::max(length_, at + tween->FullDuration());
    duration = static_cast<float>(length_);
    return true;
}

void SequenceState::PlaceCallback(double at, std::function<void()> fn) {
    at = std::max(0.0, at);
    callbacks_.push_back(Callback{at, std::move(fn)});
    length_ = std::max(length_, at);
    duration = static_cast<float>(length_);
}

void SequenceState::Extend(double seconds) {
    length_ += std::max(0.0, seconds);
    duration = static_cast<float>(length_);
}

bool SequenceState::Matches(const TweenTarget& t) const {
    if (TweenState::Matches(t)) return true;
    // A sequence also answers for its children's targets, leaving out children that are killed or
    // whose target is gone.
    for (const auto& i : items_)
        if (!i.tween->killed() && i.tween->TargetAlive() && i.tween->Matches(t)) return true;
    return false;
}

void SequenceState::Render(float e) { MoveTo(static_cast<double>(e) * length_, true); }

void SequenceState::Rewind() {
    MoveTo(0, false);
    // Back to -1 rather than 0, so that callbacks at time 0 count as passed again in the next
    // pass.
    cursor_ = -1;
}

void SequenceState::MoveTo(double local, bool runCallbacks) {
    const double from = cursor_;
    const bool forwards = local >= from;
    // Callbacks run each time the play head passes them, either way.
    std::vector<const Callback*> due;
    if (runCallbacks) {
        for (const auto& c : callbacks_) {
            // The starting point is excluded and the destination included. Moving 0.5 to 1 runs a
            // callback at 1, and moving on from 1 does not repeat it.
            if (forwards ? (c.at > from && c.at <= local) : (c.at >= local && c.at < from)) due.push_back(&c);
        }
        std::stable_sort(due.begin(), due.end(), [forwards](const Callback* a, const Callback* b) {
            return forwards ? a->at < b->at : a->at > b->at;
        });
    }
    cursor_ = local;
    auto place = [&](const Item& i) {
        if (i.tween->killed()) return;
        const double t = local - i.at;
        // A child not yet reached stays unstarted, so it does not begin early. One already started
        // is sent back, Goto clamping the negative time to 0.
        if (t < 0 && !i.tween->started()) return;
        i.tween->Goto(t);
    };
    // Children and callbacks in time order: a callback sees the tweens before it done.
    size_t next = 0;
    if (forwards) {
        // With A over 0 to 1, a callback at 1 and B starting at 1, the order is A, callback, B.
        for (const auto& i : items_) {
            while (next < due.size() && due[next]->at <= i.at) RunCallback(due[next++]->fn, "callback");
            place(i);
        }
    } else {
        // Later children are undone first, so where two drive the same value the earlier one has
        // the last word.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            while (next < due.size() && due[next]->at >= it->at + it->tween->FullDuration())
                RunCallback(due[next++]->fn, "callback");
            place(*it);
        }
    }
    while (next < due.size()) RunCallback(due[next++]->fn, "callback");
}

}  // namespace Engine
