#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/device/JavaValue.h"

namespace Engine {

class JavaBridge;

// The owning handle of a Java object or class made by a JavaBridge: the reference is released
// when the handle is destroyed (or Release() is called), so a call that fails half-way still
// gives back every object it made. Move-only. An empty handle stands for Java's null; calling
// through it throws a NullPointerException. A handle outliving its bridge reads as released.
class JavaObject {
public:
    JavaObject() = default;
    ~JavaObject();
    JavaObject(JavaObject&& other) noexcept;
    JavaObject& operator=(JavaObject&& other) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    explicit operator bool() const { return static_cast<bool>(ref_); }
    // The non-owning reference, to pass the object as an argument.
    JavaRef Ref() const { return ref_; }
    void Release();

    // Methods of this object. Call is for results that are not objects (void included);
    // CallObject for object results, which come back as handles of their own.
    JavaValue Call(std::string_view method, const JavaArgs& args = {}) const;
    JavaObject CallObject(std::string_view method, const JavaArgs& args = {}) const;
    void CallVoid(std::string_view method, const JavaArgs& args = {}) const;
    bool CallBool(std::string_view method, const JavaArgs& args = {}) const;
    std::int32_t CallInt(std::string_view method, const JavaArgs& args = {}) const;
    std::string CallString(std::string_view method, const JavaArgs& args = {}) const;

    // Static fields and methods, when this is a class handle.
    JavaValue GetStatic(std::string_view field) const;
    std::int32_t GetStaticInt(std::string_view field) const;
    JavaObject GetStaticObject(std::string_view field) const;
    JavaValue CallStatic(std::string_view method, const JavaArgs& args = {}) const;
    JavaObject CallStaticObject(std::string_view method, const JavaArgs& args = {}) const;

private:
    friend class JavaBridge;
    JavaObject(std::weak_ptr<JavaBridge> bridge, JavaRef ref) : bridge_(std::move(bridge)), ref_(ref) {}
    std::shared_ptr<JavaBridge> Bridge(std::string_view member) const;
    static JavaValue Plain(JavaBridge& bridge, JavaValue value, std::string_view member);

    std::weak_ptr<JavaBridge> bridge_;
    JavaRef ref_;
};

}  // namespace Engine
