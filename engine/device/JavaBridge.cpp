/*
 * Wraps the raw references of a bridge implementation in owning JavaObject handles, so that their
 * release is tied to the handle's lifetime.
 */
#include "engine/device/JavaBridge.h"

namespace Engine {

JavaObject JavaBridge::Adopt(JavaRef ref) {
    // A null reference becomes a handle without a bridge, with nothing to release.
    if (!ref) return JavaObject();
    return JavaObject(weak_from_this(), ref);
}

JavaObject JavaBridge::FindClass(std::string_view className) { return Adopt(RawFindClass(className)); }

JavaObject JavaBridge::NewObject(std::string_view className, const JavaArgs& args) {
    return Adopt(RawNewObject(className, args));
}

JavaObject JavaBridge::CurrentActivity() {
    JavaObject player = FindClass(kPlayerClass);
    return player.GetStaticObject("currentActivity");
}

}  // namespace Engine
