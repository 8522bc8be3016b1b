#pragma once
#include <exception>
#include <functional>
#include <utility>
#include "engine/core/Coroutine.h"

namespace Engine {

// What a suspended routine waits for. The scheduler reads it after each resumption.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, Until };
    Kind kind = Kind::None;
    double seconds = 0;
    std::function<bool()> condition;
};

// State shared by the routines of one chain (a routine and the routines it awaits).
struct RoutineChain {
    std::coroutine_handle<> leaf;  // the innermost routine, the one to resume
    RoutineWait wait;
    bool done = false;
    std::exception_ptr error;
};

// A routine: a C++20 coroutine that awaits Seconds{t}, NextFrame{}, WaitUntil{f} or another
// Routine. Started through Component::StartRoutine, which runs it at once up to its first wait;
// the scheduler resumes it after the frame's OnUpdate steps.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineChain* chain = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    if (p.chain) p.chain->leaf = p.continuation;
                    return p.continuation;
                }
                if (p.chain) {
                    p.chain->done = true;
                    p.chain->error = p.error;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    // Awaiting a routine runs it inside the caller's chain; the caller goes on when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            auto& cp = child.promise();
            cp.chain = parent.promise().chain;
            cp.continuation = parent;
            if (cp.chain) cp.chain->leaf = child;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

private:
    Handle handle_;
};

namespace detail {
template <typename P>
void SetWait(std::coroutine_handle<P> h, RoutineWait w) {  // NOLINT(performance-unnecessary-value-param): moved
    if (h.promise().chain) h.promise().chain->wait = std::move(w);
}
}  // namespace detail

// Resume once the frame clock has advanced by this many seconds (at the earliest next frame).
struct Seconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::SetWait(h, {RoutineWait::Kind::Seconds, seconds, {}});
    }
    void await_resume() const noexcept {}
};

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::SetWait(h, {RoutineWait::Kind::NextFrame, 0, {}});
    }
    void await_resume() const noexcept {}
};

// Resume in the first later frame in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) const {
        detail::SetWait(h, {RoutineWait::Kind::Until, 0, condition});
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
