#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/Log.h"

namespace Engine {

namespace detail {
// What a Subscription needs of its event, whatever the event's arguments: the event's list lives
// here, shared, so that a subscription can outlive the event that made it.
class EventListBase {
public:
    virtual ~EventListBase() = default;
    virtual void Remove(std::uint64_t handle) = 0;
};
}  // namespace detail

// One handler kept on an event for as long as the subscription lives: destroying it, assigning
// another over it or calling Reset() takes the handler off. Safe when the event goes first (the
// subscription then does nothing). Move-only, so a component keeps it as a member and the
// handler goes when the component goes.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventListBase> list, std::uint64_t handle)
        : list_(std::move(list)), handle_(handle) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : list_(std::move(other.list_)), handle_(std::exchange(other.handle_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list_ = std::move(other.list_);
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    void Reset() {
        if (handle_ != 0) {
            if (auto list = list_.lock()) list->Remove(handle_);
        }
        list_.reset();
        handle_ = 0;
    }
    // True while the handler is on an event that still exists.
    explicit operator bool() const { return handle_ != 0 && !list_.expired(); }

private:
    std::weak_ptr<detail::EventListBase> list_;
    std::uint64_t handle_ = 0;
};

// A list of handlers raised together. Raising calls the handlers subscribed at that moment, in
// the order they joined; a handler that throws is logged and the others still run. A handler
// taken off during a raise is not called after that in the same raise (one that is running
// finishes). Subscribing the same function twice runs it twice. Safe to subscribe and raise from
// several threads.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Handle Subscribe(Handler handler, const void* owner = nullptr) { return list_->Add(std::move(handler), owner); }
    // The handler stays subscribed for as long as the returned subscription lives.
    Subscription SubscribeScoped(Handler handler) {
        return Subscription(list_, list_->Add(std::move(handler), nullptr));
    }
    void Unsubscribe(Handle handle) { list_->Remove(handle); }
    // Removes every handler that the owner subscribed.
    void UnsubscribeOwner(const void* owner) {
        list_->RemoveIf([&](const Entry& e) { return e.owner == owner; });
    }
    void Clear() {
        list_->RemoveIf([](const Entry&) { return true; });
    }
    std::size_t Count() const {
        std::lock_guard lock(list_->mutex);
        return list_->entries.size();
    }
    bool HasOwner(const void* owner) const {
        std::lock_guard lock(list_->mutex);
        return std::any_of(list_->entries.begin(), list_->entries.end(),
                           [&](const Entry& e) { return e.owner == owner; });
    }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(list_->mutex);
            snapshot.reserve(list_->entries.size());
            for (const auto& e : list_->entries) snapshot.push_back(e.slot);
        }
        for (const auto& slot : snapshot) {
            if (!slot->subscribed.load()) continue;
            try {
                slot->handler(args...);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Event handler: ") + ex.what());
            } catch (...) {
                Log::Error("Event handler: unknown exception");
            }
        }
    }

private:
    struct Slot {
        explicit Slot(Handler h) : handler(std::move(h)) {}
        Handler handler;
        std::atomic<bool> subscribed{true};
    };
    struct Entry {
        Handle handle;
        const void* owner;
        std::shared_ptr<Slot> slot;
    };
    struct List final : detail::EventListBase {
        mutable std::mutex mutex;
        std::vector<Entry> entries;
        Handle next = 0;

        ~List() override {
            // An event that goes in the middle of its own raise calls none of the handlers left.
            for (auto& e : entries) e.slot->subscribed.store(false);
        }
        Handle Add(Handler handler, const void* owner) {
            std::lock_guard lock(mutex);
            Handle h = ++next;
            entries.push_back({h, owner, std::make_shared<Slot>(std::move(handler))});
            return h;
        }
        void Remove(std::uint64_t handle) override {
            RemoveIf([&](const Entry& e) { return e.handle == handle; });
        }
        template <typename Pred>
        void RemoveIf(Pred pred) {
            // The removed handlers are destroyed after the lock is let go: a handler's captures
            // may own things whose destruction touches this event again.
            std::vector<std::shared_ptr<Slot>> removed;
            {
                std::lock_guard lock(mutex);
                for (auto& e : entries) {
                    if (pred(e)) {
                        e.slot->subscribed.store(false);
                        removed.push_back(std::move(e.slot));
                    }
                }
                std::erase_if(entries, [](const Entry& e) { return e.slot == nullptr; });
            }
        }
    };
    std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace Engine
