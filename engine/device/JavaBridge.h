#pragma once
#include <memory>
#include <string_view>

#include "engine/device/JavaObject.h"
#include "engine/device/JavaValue.h"

namespace Engine {

// The way to Android's Java classes: static fields and methods of classes, methods of objects,
// new objects, and the current activity. Every object a call hands out is a new reference that
// its JavaObject handle releases. A Java exception comes out as a JavaException.
//
// Implementations supply the raw calls on references; the public side wraps them in handles.
// A bridge lives in a shared_ptr, since the handles it gives out keep a weak reference to it.
class JavaBridge : public std::enable_shared_from_this<JavaBridge> {
public:
    // The engine's Java player class: its static field "currentActivity" holds the activity.
    static constexpr const char* kPlayerClass = "org.larkspur.engine.Player";

    virtual ~JavaBridge() = default;

    JavaObject FindClass(std::string_view className);
    JavaObject NewObject(std::string_view className, const JavaArgs& args = {});
    // The activity from the player class; an empty handle when there is none.
    JavaObject CurrentActivity();

protected:
    friend class JavaObject;
    // Results that are objects are new references owned by the caller. Failures throw.
    virtual JavaRef RawFindClass(std::string_view className) = 0;
    virtual JavaRef RawNewObject(std::string_view className, const JavaArgs& args) = 0;
    virtual JavaValue RawGetStatic(JavaRef cls, std::string_view field) = 0;
    virtual JavaValue RawCallStatic(JavaRef cls, std::string_view method, const JavaArgs& args) = 0;
    virtual JavaValue RawCall(JavaRef object, std::string_view method, const JavaArgs& args) = 0;
    virtual void RawRelease(JavaRef ref) noexcept = 0;

    // Wraps a new reference in a handle of this bridge.
    JavaObject Adopt(JavaRef ref);
};

}  // namespace Engine
