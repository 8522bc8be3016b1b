/*
 * Builds the data, settings and device paths under one process-wide home. SetHome replaces it;
 * otherwise the first Home call resolves it from the environment and keeps it. No directory is
 * created here.
 */
#include "engine/store/Paths.h"

#include <cstdlib>

namespace Engine {

std::filesystem::path Paths::home_;

std::filesystem::path Paths::ResolveHome(const std::optional<std::string>& homeArgument) {
    if (homeArgument && !homeArgument->empty()) return std::filesystem::path(*homeArgument);
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LARKSPUR_HOME"); env && *env) return std::filesystem::path(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "larkspur";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "larkspur";
    return std::filesystem::current_path() / ".larkspur";
}

std::optional<std::string> Paths::HomeArgument(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size()) return args[i + 1];
        // "--home=/x" gives "/x"; a bare "--home=" gives an empty string, which ResolveHome passes
        // over.
        if (args[i].rfind("--home=", 0) == 0) return args[i].substr(7);
    }
    return std::nullopt;
}

void Paths::SetHome(const std::filesystem::path& home) { home_ = home; }

std::filesystem::path Paths::Home() {
    // Empty means not chosen yet, so SetHome with an empty path makes the next call resolve again.
    if (home_.empty()) home_ = ResolveHome(std::nullopt);
    return home_;
}

std::filesystem::path Paths::PersistentDataPath() { return Home() / "data"; }
std::filesystem::path Paths::SettingsFile() { return Home() / "settings.json"; }
std::filesystem::path Paths::DeviceDir() { return Home() / "device"; }

}  // namespace Engine
