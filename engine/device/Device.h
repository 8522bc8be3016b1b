#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/JavaBridge.h"
#include "engine/device/SimulatedAndroid.h"

namespace Engine {

enum class Platform { Desktop, Android, Browser };

// Which device the app runs on, class-wide. A plain desktop by default, so the app behaves as on
// a platform without a phone's services; "--device android" puts it on the simulated Android
// device. Choose it at start, before anything has talked to the device.
class Device {
public:
    static Platform Current();
    static bool IsAndroid() { return Current() == Platform::Android; }
    // The Java bridge of an Android device; empty on the desktop.
    static std::shared_ptr<JavaBridge> Java();
    // The simulated device when that is what runs; empty otherwise.
    static std::shared_ptr<SimulatedAndroid> Simulated();

    static void UseDesktop();
    static void UseAndroid(std::shared_ptr<JavaBridge> bridge);
    static std::shared_ptr<SimulatedAndroid> UseSimulatedAndroid(SimulatedAndroid::Config config = {});
    // A web browser (the browser build): no reminders or push messages, as on the desktop, but a
    // vibrator, reached through a bridge that answers as Android's vibrator service does (the
    // page turns what it receives into navigator.vibrate). Java() gives that bridge.
    static void UseBrowser(std::shared_ptr<JavaBridge> vibrator);

    // "desktop" or "android" (any case); false, changing nothing, for another name.
    static bool Select(std::string_view name);
    // Finds "--device NAME" or "--device=NAME" among the arguments.
    static std::optional<std::string> DeviceArgument(const std::vector<std::string>& args);
    // "desktop" or "android".
    static std::string Name();

private:
    static bool browser_;
    static std::shared_ptr<JavaBridge> java_;
    static std::shared_ptr<SimulatedAndroid> simulated_;
};

}  // namespace Engine
