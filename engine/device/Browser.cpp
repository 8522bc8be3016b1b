#include "engine/device/Browser.h"

#include <mutex>

#include "engine/device/Device.h"
#include "engine/store/Log.h"

namespace Engine {

namespace {
std::mutex browserMutex;
bool recording = false;
std::vector<std::string> opened;
Browser::Opener platformOpener;
}  // namespace

void Browser::SetOpener(Opener opener) {
    std::lock_guard lock(browserMutex);
    platformOpener = std::move(opener);
}

bool Browser::IsOpenable(const std::string& address) {
    const bool scheme = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (!scheme) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool Browser::Open(const std::string& address) {
    if (!IsOpenable(address)) {
        Log::Warning("Refused to open an address that is not a web address: " + address);
        return false;
    }
    Opener opener;
    {
        std::lock_guard lock(browserMutex);
        if (recording || Device::Simulated()) {
            opened.push_back(address);
            return true;
        }
        opener = platformOpener;
    }
    if (!opener) {
        Log::Warning("Cannot open the browser: this platform has no way to open web pages");
        return false;
    }
    return opener(address);
}

void Browser::SetRecording(bool on) {
    std::lock_guard lock(browserMutex);
    recording = on;
}

std::vector<std::string> Browser::Opened() {
    std::lock_guard lock(browserMutex);
    return opened;
}

void Browser::ClearOpened() {
    std::lock_guard lock(browserMutex);
    opened.clear();
}

}  // namespace Engine
