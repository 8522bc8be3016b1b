#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Where the app keeps its files. The home is chosen once at start: --home DIR, else the
// LARKSPUR_HOME environment variable, else $XDG_DATA_HOME/larkspur, else ~/.local/share/larkspur.
class Paths {
public:
    static std::filesystem::path ResolveHome(const std::optional<std::string>& homeArgument);
    // Finds "--home DIR" or "--home=DIR" among the arguments.
    static std::optional<std::string> HomeArgument(const std::vector<std::string>& args);

    static void SetHome(const std::filesystem::path& home);
    static std::filesystem::path Home();
    // <home>/data: one directory per profile, and Player.log.
    static std::filesystem::path PersistentDataPath();
    static std::filesystem::path SettingsFile();
    static std::filesystem::path DeviceDir();

private:
    static std::filesystem::path home_;
};

}  // namespace Engine
