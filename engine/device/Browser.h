#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Opens a web address in the device's browser. The address goes to the platform's opener (the
// front end installs one: the desktop hands it to SDL, which opens it with the desktop's own
// handler, never through a shell); on the simulated Android device, and while recording
// (tests), the address is only written down. Only http and https addresses without blanks or
// control characters are opened.
class Browser {
public:
    // Opens a checked address on this platform; false when it could not.
    using Opener = std::function<bool(const std::string& address)>;
    // The platform's opener; without one, addresses cannot be opened (and Open says so).
    static void SetOpener(Opener opener);

    // False when the address is refused or the opener could not be started.
    static bool Open(const std::string& address);
    static bool IsOpenable(const std::string& address);

    // Opens a local file in the desktop's viewer for its kind, through the same opener, as a
    // file:// address (the path percent-encoded). Recorded like web addresses while recording
    // or on the simulated device. False for a path that is not absolute.
    static bool OpenFile(const std::filesystem::path& file);
    // "file:///home/a/My%20chart.pdf" for an absolute path; empty for a relative one.
    static std::string FileAddress(const std::filesystem::path& file);

    // While on, addresses are recorded instead of opened, on any device.
    static void SetRecording(bool on);
    // The addresses recorded, oldest first.
    static std::vector<std::string> Opened();
    static void ClearOpened();
};

}  // namespace Engine
