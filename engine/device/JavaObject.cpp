/*
 * Forwards calls on a Java reference to the bridge that made it and settles who owns the result.
 * Each call first goes through Bridge(), which turns away an empty handle or a vanished bridge and
 * keeps the bridge alive until the call is over. Plain results then pass through Plain() and are
 * converted by JavaAs, while object results are adopted into a handle of their own.
 */
#include "engine/device/JavaObject.h"

#include <utility>

#include "engine/device/JavaBridge.h"

namespace Engine {
// An object result must not be dropped unreleased: Call() and GetStatic() are for other results.
JavaValue JavaObject::Plain(JavaBridge& bridge, JavaValue value, std::string_view member) {
    if (const JavaRef* r = std::get_if<JavaRef>(&value)) {
        // The temporary handle dies at the end of this statement and so releases the reference
        // before the throw. A null reference is refused too, since the variant still holds a
        // JavaRef.
        bridge.Adopt(*r);
        throw JavaException(std::string(member) + " gives an object; call it for an object");
    }
    return value;
}

JavaObject::~JavaObject() { Release(); }

// Swapping in a null reference leaves the source empty, so its destructor releases nothing.
JavaObject::JavaObject(JavaObject&& other) noexcept
    : bridge_(std::move(other.bridge_)), ref_(std::exchange(other.ref_, JavaRef{})) {}

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    if (this != &other) {
        // The reference held so far is given back before the new one overwrites it. Without the
        // self check, a self-move would release the object the handle is meant to keep.
        Release();
        bridge_ = std::move(other.bridge_);
        ref_ = std::exchange(other.ref_, JavaRef{});
    }
    return *this;
}

void JavaObject::Release() {
    if (ref_) {
        // With the bridge gone the lock fails and the reference is simply forgotten.
        if (auto bridge = bridge_.lock()) bridge->RawRelease(ref_);
    }
    ref_ = JavaRef{};
    bridge_.reset();
}

std::shared_ptr<JavaBridge> JavaObject::Bridge(std::string_view member) const {
    if (!ref_) throw JavaException("java.lang.NullPointerException: " + std::string(member) + " on a null object");
    auto bridge = bridge_.lock();
    if (!bridge) throw JavaException(std::string(member) + ": the object's Java bridge is gone");
    return bridge;
}

JavaValue JavaObject::Call(std::string_view method, const JavaArgs& args) const {
    auto bridge = Bridge(method);
    return Plain(*bridge, bridge->RawCall(ref_, method, args), method);
}

JavaObject JavaObject::CallObject(std::string_view method, const JavaArgs& args) const {
    auto bridge = Bridge(method);
    JavaValue result = bridge->RawCall(ref_, method, args);
    // JavaAs throws when the result is not a reference; such a result owns nothing, so nothing is
    // left unreleased. A null reference comes back as an empty handle.
    return bridge->Adopt(JavaAs<JavaRef>(result, method));
}

void JavaObject::CallVoid(std::string_view method, const JavaArgs& args) const { Call(method, args); }
bool JavaObject::CallBool(std::string_view method, const JavaArgs& args) const {
    return JavaAs<bool>(Call(method, args), method);
}
std::int32_t JavaObject::CallInt(std::string_view method, const JavaArgs& args) const {
    return JavaAs<std::int32_t>(Call(method, args), method);
}
std::string JavaObject::CallString(std::string_view method, const JavaArgs& args) const {
    return JavaAs<std::string>(Call(method, args), method);
}

JavaValue JavaObject::GetStatic(std::string_view field) const {
    auto bridge = Bridge(field);
    return Plain(*bridge, bridge->RawGetStatic(ref_, field), field);
}

std::int32_t JavaObject::GetStaticInt(std::string_view field) const {
    return JavaAs<std::int32_t>(GetStatic(field), field);
}

JavaObject JavaObject::GetStaticObject(std::string_view field) const {
    auto bridge = Bridge(field);
    JavaValue result = bridge->RawGetStatic(ref_, field);
    return bridge->Adopt(JavaAs<JavaRef>(result, field));
}

JavaValue JavaObject::CallStatic(std::string_view method, const JavaArgs& args) const {
    auto bridge = Bridge(method);
    return Plain(*bridge, bridge->RawCallStatic(ref_, method, args), method);
}

JavaObject JavaObject::CallStaticObject(std::string_view method, const JavaArgs& args) const {
    auto bridge = Bridge(method);
    JavaValue result = bridge->RawCallStatic(ref_, method, args);
    return bridge->Adopt(JavaAs<JavaRef>(result, method));
}

}  // namespace Engine
