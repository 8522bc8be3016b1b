#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Desktop {

// The app's icon, drawn in code so the window's icon, the installed pictures at every size and
// the scalable one are the same drawing: a sunshine star with a cream outline on a coral tile.
class AppIcon {
public:
    // The icon at size by size pixels, RGBA with straight alpha, rows from the top.
    static std::vector<std::uint8_t> Rgba(int size);
    // The same drawing as an SVG document.
    static std::string Svg();
};

}  // namespace Desktop
