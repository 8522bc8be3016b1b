/*
 * Runs delayed calls and routines by the frame clock. Invoke and StartRoutine tie work to a
 * component's life token, and RunDueCalls and ResumeRoutines skip what is cancelled, stopped or no
 * longer alive. Cancelling only sets a flag and entries are erased later, so a callback can cancel
 * work while a pass is walking the lists. A routine runs to its first wait at once; everything
 * else needs a later frameCount.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/store/Log.h"

namespace Engine {
namespace {
// Frame times add up in floating point; a wait that ends "now" must not slip a frame.
constexpr double kEpsilon = 1e-7;
}  // namespace

Scheduler::~Scheduler() = default;

void Scheduler::Invoke(Component& owner, const std::string& name, double delay, std::function<void()> call) {
    // A negative delay counts as zero. The sequence number identifies the call even after the
    // vector has moved it.
    calls_.push_back(Call{&owner, owner.life(), name, time_.time + std::max(0.0, delay), time_.frameCount, ++nextSeq_,
                          std::move(call)});
}

void Scheduler::CancelInvoke(const Component& owner) {
    for (auto& c : calls_)
        if (c.owner == &owner) c.cancelled = true;
}

void Scheduler::CancelInvoke(const Component& owner, const std::string& name) {
    for (auto& c : calls_)
        if (c.owner == &owner && c.name == name) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        // An empty name matches any call of the owner.
        return !c.cancelled && c.life->alive && c.owner == &owner && (name.empty() || c.name == name);
    });
}

void Scheduler::RunDueCalls() {
    // Sequence numbers are kept instead of pointers because a running call may Invoke another, and
    // growing calls_ would move its elements.
    std::vector<std::uint64_t> due;
    for (const auto& c : calls_) {
        if (c.cancelled || !c.life->alive) continue;
        if (c.frameScheduled >= time_.frameCount) continue;  // scheduled in this frame: a later one
        if (c.due <= time_.time + kEpsilon) due.push_back(c.seq);
    }
    if (due.empty()) return;
    // Earliest due time first; equal times run in the order they were scheduled.
    std::sort(due.begin(), due.end(), [&](std::uint64_t a, std::uint64_t b) {
        auto fa = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == a; });
        auto fb = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == b; });
        if (fa->due != fb->due) return fa->due < fb->due;
        return a < b;
    });
    for (auto seq : due) {
        auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == seq; });
        // Checked again because a call run earlier in this loop may have cancelled this one or
        // ended its component.
        if (it == calls_.end() || it->cancelled || !it->life->alive) continue;
        // The function is moved out first, since running it may grow calls_ and leave the iterator
        // dangling. For the same reason the flag is set before the call, which also lets the
        // function Invoke its own name again.
        auto fn = std::move(it->call);
        const Component* owner = it->owner;
        it->cancelled = true;  // ran: it goes at the next prune
        try {
            fn();
        } catch (const std::exception& ex) {
            Log::Error(owner->typeName() + " delayed call: " + ex.what());
        } catch (...) {
            Log::Error(owner->typeName() + " delayed call: unknown exception");
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.life->alive; });
}

std::uint64_t Scheduler::StartRoutine(Component& owner, Routine routine) {
    // Ids start at 1, so 0 can mean that nothing was started.
    if (!routine.valid()) return 0;
    auto e = std::make_unique<Entry>();
    e->id = ++nextRoutine_;
    e->owner = &owner;
    e->life = owner.life();
    e->chain = std::make_unique<RoutineChain>();
    e->root = std::move(routine);
    e->root.handle().promise().chain = e->chain.get();
    e->chain->leaf = e->root.handle();
    // The entry lives on the heap, so this reference holds even if the first step starts more
    // routines and routines_ grows.
    Entry& ref = *e;
    routines_.push_back(std::move(e));
    Step(ref);
    return ref.id;
}

void Scheduler::StopRoutine(std::uint64_t id) {
    for (auto& e : routines_)
        if (e->id == id) e->stopped = true;
}

void Scheduler::StopRoutines(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner) e->stopped = true;
}

int Scheduler::RoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& e) { return !e->stopped && e->life->alive; }));
}

void Scheduler::Step(Entry& e) {
    // The old wait is cleared before resuming, so a step that sets none does not inherit it.
    e.chain->wait = {};
    e.chain->leaf.resume();
    if (e.chain->done) {
        e.stopped = true;
        if (e.chain->error) {
            try {
                std::rethrow_exception(e.chain->error);
            } catch (const std::exception& ex) {
                Log::Error(e.owner->typeName() + " routine: " + ex.what());
            } catch (...) {
                Log::Error(e.owner->typeName() + " routine: unknown exception");
            }
        }
        return;
    }
    Arm(e);
}

void Scheduler::Arm(Entry& e) {
    // Even a wait of zero seconds set in frame 10 resumes in frame 11 at the earliest.
    e.resumeFrame = time_.frameCount + 1;
    e.resumeAt = e.chain->wait.kind == RoutineWait::Kind::Seconds ? time_.time + e.chain->wait.seconds : 0;
}

void Scheduler::ResumeRoutines() {
    // The count is fixed up front: routines started during this pass have already had their first
    // step and wait for the next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *routines_[i];
        if (e.stopped || !e.life->alive) continue;
        if (time_.frameCount < e.resumeFrame) continue;
        const auto& wait = e.chain->wait;
        // Ten steps of 0.1 add up to 0.9999999999999999, and the epsilon lets a wait until 1.0 end
        // in that frame.
        if (wait.kind == RoutineWait::Kind::Seconds && time_.time + kEpsilon < e.resumeAt) continue;
        if (wait.kind == RoutineWait::Kind::Until) {
            bool ready = false;
            try {
                // A missing condition counts as met. One that throws a standard exception is
                // logged and stops its routine.
                ready = wait.condition ? wait.condition() : true;
            } catch (const std::exception& ex) {
                Log::Error(e.owner->typeName() + " routine: " + ex.what());
                e.stopped = true;
                continue;
            }
            if (!ready) continue;
        }
        Step(e);
    }
    Prune();
}

bool Scheduler::WantsNextFrame() const {
    return std::any_of(routines_.begin(), routines_.end(), [](const auto& e) {
        if (e->stopped || !e->life->alive) return false;
        const auto kind = e->chain->wait.kind;
        // A timed wait needs no frame until its time comes, which NextDueTime reports.
        return kind != RoutineWait::Kind::Seconds;
    });
}

double Scheduler::NextDueTime() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& c : calls_)
        if (!c.cancelled && c.life->alive) next = std::min(next, c.due);
    for (const auto& e : routines_)
        if (!e->stopped && e->life->alive && e->chain->wait.kind == RoutineWait::Kind::Seconds)
            next = std::min(next, e->resumeAt);
    return next;
}

void Scheduler::Prune() {
    std::erase_if(routines_, [](const auto& e) { return e->stopped || !e->life->alive; });
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.life->alive; });
}

}  // namespace Engine
