/*
 * Points the app home at a randomly named temporary directory for one scope, then restores the
 * previous home and deletes the directory.
 */
#pragma once
#include <filesystem>
#include <random>
#include <string>

#include "engine/store/Paths.h"

namespace TestSupport {

// A fresh, empty app home for one test; removed afterwards. Sets Engine::Paths' home to it.
class TempHome {
public:
    TempHome() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("larkspur-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        previous_ = Engine::Paths::Home();
        Engine::Paths::SetHome(path_);
    }
    ~TempHome() {
        Engine::Paths::SetHome(previous_);
        // A failed removal is reported in ec, since an exception leaving this destructor would end
        // the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Names the subdirectory without creating it; the constructor makes path_ alone.
    std::filesystem::path data() const { return path_ / "data"; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace TestSupport
