#pragma once
#include <memory>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Engine {

// What a tween moves, as Kill and IsTweening name it: a key (the address of the thing moved:
// an object's rect, a component, a float), the object it belongs to (so that killing by the
// object reaches all its tweens), and the life token of that object or component, so that a
// tween whose target is destroyed stops silently.
struct TweenTarget {
    const void* key = nullptr;
    const void* owner = nullptr;
    std::shared_ptr<LifeToken> life;

    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}

    // Any lvalue is a target by its address; objects and components also bring their life.
    template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, TweenTarget> && !std::is_pointer_v<T>)
        TweenTarget(const T& value) {
        Assign(&value);
    }
    template <typename T>
    TweenTarget(const T* value) {
        if (value) Assign(value);
    }

    // A part of an object (its rect): killed by the part or by the whole object, and stopped
    // when the object is destroyed.
    static TweenTarget PartOf(const void* part, const Object& object) {
        TweenTarget t;
        t.key = part;
        t.owner = Normal(&object);
        t.life = object.life();
        return t;
    }

    bool empty() const { return key == nullptr; }
    bool alive() const { return !life || life->alive; }
    bool Matches(const TweenTarget& other) const {
        if (!other.key) return false;
        return key == other.key || (owner && owner == other.key);
    }

private:
    static const void* Normal(const Trackable* t) { return static_cast<const void*>(t); }

    template <typename T>
    void Assign(const T* value) {
        if constexpr (std::is_base_of_v<Component, T>) {
            const Component* c = value;
            key = Normal(c);
            owner = Normal(&c->object());
            life = c->life();
        } else if constexpr (std::is_base_of_v<Trackable, T>) {
            const Trackable* t = value;
            key = Normal(t);
            owner = key;
            life = t->life();
        } else {
            key = static_cast<const void*>(value);
        }
    }
};

}  // namespace Engine
