// larkspur-icon DIR: writes the app's icon into DIR as a hicolor theme tree (PNG pictures at the
// sizes desktops ask for, and the scalable drawing), for the install.
#include <filesystem>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "desktop/AppIcon.h"
#include "desktop/PngImage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: larkspur-icon DIR APP_ID\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    const std::string id = argv[2];
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const fs::path folder = dir / fmt::format("{0}x{0}", size) / "apps";
        fs::create_directories(folder);
        Desktop::PngImage image(size, size);
        image.rgba() = Desktop::AppIcon::Rgba(size);
        if (auto error = image.Write(folder / (id + ".png")); !error.empty()) {
            std::cerr << "larkspur-icon: " << error << '\n';
            return 1;
        }
    }
    fs::create_directories(dir / "scalable" / "apps");
    std::ofstream(dir / "scalable" / "apps" / (id + ".svg")) << Desktop::AppIcon::Svg();
    return 0;
}
