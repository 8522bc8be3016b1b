/*
 * Checks web and file addresses and passes them to one shared handover step. That step records the
 * address while recording or on the simulated device, and otherwise calls the installed opener.
 * The mutex guards the flag, the list and the opener, which can therefore be used from several
 * threads.
 */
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
    // Bytes are read as unsigned so that UTF-8 bytes above 0x7F pass instead of looking negative.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

namespace {
// Hands a checked address to the platform's opener, or writes it down.
bool Hand(const std::string& address) {
    Browser::Opener opener;
    {
        std::lock_guard lock(browserMutex);
        if (recording || Device::Simulated()) {
            opened.push_back(address);
            return true;
        }
        // The opener is copied under the lock and called after its release, so it may call back
        // into Browser without a deadlock.
        opener = platformOpener;
    }
    if (!opener) {
        Log::Warning("Cannot open the browser: this platform has no way to open web pages");
        return false;
    }
    return opener(address);
}
}  // namespace

bool Browser::Open(const std::string& address) {
    if (!IsOpenable(address)) {
        Log::Warning("Refused to open an address that is not a web address: " + address);
        return false;
    }
    return Hand(address);
}

std::string Browser::FileAddress(const std::filesystem::path& file) {
    const std::string path = file.lexically_normal().string();
    if (path.empty() || path.front() != '/') return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, 0x20, becomes "%20". Multi-byte
            // characters are encoded byte by byte.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool Browser::OpenFile(const std::filesystem::path& file) {
    const std::string address = FileAddress(file);
    if (address.empty()) {
        Log::Warning("Refused to open a file that is not given by its full path: " + file.string());
        return false;
    }
    return Hand(address);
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
