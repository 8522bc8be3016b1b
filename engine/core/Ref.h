#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class Runtime;

// Shared between an engine object and every Ref to it; cleared the moment it is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at: objects and components.
class Trackable {
public:
    Trackable() : life_(std::make_shared<LifeToken>()) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { life_->alive = false; }

    bool alive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& life() const { return life_; }

private:
    friend class Runtime;  // marks objects and components destroyed
    void MarkDead() { life_->alive = false; }

    std::shared_ptr<LifeToken> life_;
};

class Runtime;

// Thrown when a missing reference is used; the frame loop logs it and goes on.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A non-owning reference to an object or a component that reads as missing from the moment
// its target is destroyed. T may also be an interface implemented by a component.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(T& target) { Assign(&target); }
    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other) { Assign(other.get()); }

    T* get() const { return (life_ && life_->alive) ? target_ : nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p)
            throw MissingReferenceError(std::string("A reference of type '") + typeid(T).name() +
                                        "' is missing: its target was destroyed or never set");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        target_ = nullptr;
        life_.reset();
    }

private:
    void Assign(T* target) {
        target_ = target;
        life_.reset();
        if (!target) return;
        const Trackable* t;
        if constexpr (std::is_base_of_v<Trackable, T>) {
            t = target;
        } else {
            t = dynamic_cast<const Trackable*>(target);
        }
        if (t) life_ = t->life();
        else target_ = nullptr;
    }

    T* target_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace Engine
