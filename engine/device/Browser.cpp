#include "engine/device/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "engine/device/Device.h"
#include "engine/store/Log.h"

extern char** environ;

namespace Engine {

namespace {
std::mutex browserMutex;
bool recording = false;
std::vector<std::string> opened;

bool StartOpener(const std::string& address) {
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning("Cannot open the browser: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reap the opener when it ends so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
}  // namespace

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
    {
        std::lock_guard lock(browserMutex);
        if (recording || Device::Simulated()) {
            opened.push_back(address);
            return true;
        }
    }
    return StartOpener(address);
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
