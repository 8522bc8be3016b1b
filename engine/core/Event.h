#pragma once
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/store/Log.h"

namespace Engine {

// A list of handlers raised together. Raising calls the handlers subscribed at that moment, in
// the order they joined; a handler that throws is logged and the others still run. Subscribing
// the same function twice runs it twice. Safe to subscribe and raise from several threads.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    Handle Subscribe(Handler handler, const void* owner = nullptr) {
        std::lock_guard lock(mutex_);
        Handle h = ++next_;
        entries_.push_back({h, owner, std::make_shared<Handler>(std::move(handler))});
        return h;
    }
    void Unsubscribe(Handle handle) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.handle == handle; });
    }
    // Removes every handler that the owner subscribed.
    void UnsubscribeOwner(const void* owner) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    bool HasOwner(const void* owner) const {
        std::lock_guard lock(mutex_);
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; });
    }

    void Raise(Args... args) const {
        std::vector<std::shared_ptr<Handler>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot.reserve(entries_.size());
            for (const auto& e : entries_) snapshot.push_back(e.handler);
        }
        for (const auto& h : snapshot) {
            try {
                (*h)(args...);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Event handler: ") + ex.what());
            } catch (...) {
                Log::Error("Event handler: unknown exception");
            }
        }
    }

private:
    struct Entry {
        Handle handle;
        const void* owner;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Handle next_ = 0;
};

}  // namespace Engine
