#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace TestSupport {

// The locales a test runs programs under (en_US.UTF-8, es_ES.UTF-8): the system's when it has
// them, else compiled once into a directory of the test's own (localedef), which the programs
// are pointed at with LOCPATH. Empty when neither can be had.
class Locales {
public:
    static const Locales& Get() {
        static const Locales locales;
        return locales;
    }
    bool ok() const { return ok_; }
    // "LOCPATH=DIR " to put before a command, or nothing for the system's locales.
    std::string Environment() const { return dir_.empty() ? std::string() : "LOCPATH='" + dir_.string() + "' "; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    Locales() {
        const char* names[][2] = {{"en_US", "en_US.UTF-8"}, {"es_ES", "es_ES.UTF-8"}};
        bool system = true;
        for (const auto& n : names)
            system = system &&
                     std::system(("locale -a 2>/dev/null | grep -qix '" + std::string(n[0]) + ".utf-\\?8'").c_str()) ==
                         0;
        if (system) {
            ok_ = true;
            return;
        }
        dir_ = std::filesystem::temp_directory_path() / ("larkspur-locales-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ok_ = true;
        for (const auto& n : names)
            ok_ = ok_ && std::system(("localedef -i " + std::string(n[0]) + " -f UTF-8 '" + (dir_ / n[1]).string() +
                                      "' >/dev/null 2>&1")
                                         .c_str()) == 0;
    }
    ~Locales() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok_ = false;
    std::filesystem::path dir_;
};

}  // namespace TestSupport
