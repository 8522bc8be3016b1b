/*
 * Holds the tween states and advances, kills or counts them while their callbacks may add or kill
 * others. Update, Kill and KillAll each raise walking_, loop over a copy of the list, lower it and
 * call Merge. While walking_ is above 0, Add parks new states in added_; Merge moves them over
 * once the outermost walk has ended.
 */
#include "engine/tween/TweenSystem.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/store/Log.h"

namespace Engine {

TweenSystem& TweenSystem::Of(Runtime& runtime) {
    if (auto* s = runtime.GetSystem<TweenSystem>()) return *s;
    return runtime.AddSystem<TweenSystem>();
}

TweenSystem& TweenSystem::Current() {
    Runtime* r = Runtime::Current();
    if (!r) throw std::logic_error("Tweens need a running engine runtime");
    return Of(*r);
}

void TweenSystem::LateUpdate(Runtime& runtime) { Update(runtime.time().deltaTime); }

Tween TweenSystem::Add(std::shared_ptr<TweenState> state) {
    if (walking_ > 0) added_.push_back(state);
    else tweens_.push_back(state);
    return Tween(std::move(state));
}

void TweenSystem::Merge() {
    // A Kill called from a callback inside Update lowers walking_ from 2 to 1 and returns here,
    // leaving the cleanup to that Update.
    if (walking_ > 0) return;
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return !s->active() || s->inSequence; });
    for (auto& s : added_) tweens_.push_back(std::move(s));
    added_.clear();
}

void TweenSystem::Update(float dt) {
    ++walking_;
    const auto list = tweens_;
    for (const auto& s : list) {
        // Tested at each visit, as the callback of an earlier tween may have killed or paused this
        // one since the copy was made.
        if (!s->active() || s->inSequence || s->paused) continue;
        try {
            s->Advance(dt);
        } catch (const MissingReferenceError&) {
            // Its target went missing under it: the tween just stops.
            s->Kill(false);
        } catch (const std::exception& ex) {
            Log::Error(fmt::format("Tween stopped: {0}", ex.what()));
            s->Kill(false);
        }
    }
    --walking_;
    Merge();
}

int TweenSystem::Kill(const TweenTarget& target, bool complete) {
    if (target.empty()) return 0;
    ++walking_;
    int count = 0;
    auto list = tweens_;
    // Parked states are included, so a tween made by a callback can be killed within the same
    // walk.
    list.insert(list.end(), added_.begin(), added_.end());
    for (const auto& s : list) {
        if (!s->active() || s->inSequence || !s->Matches(target)) continue;
        s->Kill(complete);
        ++count;
    }
    --walking_;
    Merge();
    return count;
}

bool TweenSystem::IsTweening(const TweenTarget& target) const {
    if (target.empty()) return false;
    auto live = [&](const std::shared_ptr<TweenState>& s) {
        // A tween whose target is destroyed stays active until it is next advanced, so the target
        // is checked here as well.
        return s->active() && !s->inSequence && s->TargetAlive() && s->Matches(target);
    };
    for (const auto& s : tweens_)
        if (live(s)) return true;
    for (const auto& s : added_)
        if (live(s)) return true;
    return false;
}

int TweenSystem::KillAll(bool complete) {
    ++walking_;
    int count = 0;
    auto list = tweens_;
    list.insert(list.end(), added_.begin(), added_.end());
    for (const auto& s : list) {
        if (!s->active() || s->inSequence) continue;
        s->Kill(complete);
        ++count;
    }
    --walking_;
    Merge();
    return count;
}

int TweenSystem::ActiveCount() const {
    int n = 0;
    for (const auto& s : tweens_)
        if (s->active() && !s->inSequence && s->TargetAlive()) ++n;
    for (const auto& s : added_)
        if (s->active() && !s->inSequence && s->TargetAlive()) ++n;
    return n;
}

}  // namespace Engine
