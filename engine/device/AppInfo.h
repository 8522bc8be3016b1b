#pragma once
#include <string>

#include "engine/device/Device.h"

namespace Engine {

// What the app knows about its own build: the version text, the product and publisher names,
// the build flags and the platform it runs on.
class AppInfo {
public:
    static std::string Version();
    static std::string ProductName();
    static std::string CompanyName();
    // There is no development editor around this engine: never true.
    static bool IsEditor() { return false; }
    // The app is always in its running state once started (only an editor could pause it).
    static bool IsPlaying() { return true; }
    // Off unless the front end asks for a development build.
    static bool IsDevelopmentBuild();
    static void SetDevelopmentBuild(bool on);
    static Platform GetPlatform() { return Device::Current(); }

private:
    static bool developmentBuild_;
};

}  // namespace Engine
