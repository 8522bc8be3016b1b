#pragma once
#include <string>
#include <vector>

namespace Engine {

// Opens a web address in the device's browser. The address goes to the platform's opener as a
// single argument and never through a shell: on the desktop `xdg-open ADDRESS` is started
// directly; on the simulated Android device, and while recording (tests), the address is only
// written down. Only http and https addresses without blanks or control characters are opened.
class Browser {
public:
    // False when the address is refused or the opener could not be started.
    static bool Open(const std::string& address);
    static bool IsOpenable(const std::string& address);

    // While on, addresses are recorded instead of opened, on any device.
    static void SetRecording(bool on);
    // The addresses recorded, oldest first.
    static std::vector<std::string> Opened();
    static void ClearOpened();
};

}  // namespace Engine
