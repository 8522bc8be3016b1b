/*
 * Keeps the process-wide choice of device in three static members that the Use functions set
 * together. Current derives the platform from them, and Select and DeviceArgument turn
 * command-line text into a choice. The members have no lock.
 */
#include "engine/device/Device.h"

#include <algorithm>
#include <cctype>

namespace Engine {

bool Device::browser_ = false;
std::shared_ptr<JavaBridge> Device::java_;
std::shared_ptr<SimulatedAndroid> Device::simulated_;

Platform Device::Current() {
    // Tested first because browser mode also sets java_ and would otherwise be reported as
    // Android.
    if (browser_) return Platform::Browser;
    return java_ ? Platform::Android : Platform::Desktop;
}
std::shared_ptr<JavaBridge> Device::Java() { return java_; }
std::shared_ptr<SimulatedAndroid> Device::Simulated() { return simulated_; }

void Device::UseDesktop() {
    browser_ = false;
    java_.reset();
    simulated_.reset();
}

void Device::UseAndroid(std::shared_ptr<JavaBridge> bridge) {
    browser_ = false;
    // The cast must come before the move empties bridge. It gives null for a bridge that is not
    // the simulated device.
    simulated_ = std::dynamic_pointer_cast<SimulatedAndroid>(bridge);
    java_ = std::move(bridge);
}

std::shared_ptr<SimulatedAndroid> Device::UseSimulatedAndroid(SimulatedAndroid::Config config) {
    auto device = SimulatedAndroid::Create(std::move(config));
    UseAndroid(device);
    return device;
}

void Device::UseBrowser(std::shared_ptr<JavaBridge> vibrator) {
    browser_ = true;
    java_ = std::move(vibrator);
    simulated_.reset();
}

bool Device::Select(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "desktop") {
        UseDesktop();
        return true;
    }
    if (lower == "android") {
        UseSimulatedAndroid();
        return true;
    }
    return false;
}

std::optional<std::string> Device::DeviceArgument(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--device" && i + 1 < args.size()) return args[i + 1];
        // 9 is the length of "--device=", so "--device=android" yields "android". The first match
        // wins, and a trailing "--device" without a name is ignored.
        if (args[i].rfind("--device=", 0) == 0) return args[i].substr(9);
    }
    return std::nullopt;
}

std::string Device::Name() {
    switch (Current()) {
        case Platform::Android: return "android";
        case Platform::Browser: return "browser";
        default: return "desktop";
    }
}

}  // namespace Engine
