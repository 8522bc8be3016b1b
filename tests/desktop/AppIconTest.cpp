#include <gtest/gtest.h>

#include "desktop/AppIcon.h"

using Desktop::AppIcon;

namespace {

std::uint32_t At(const std::vector<std::uint8_t>& px, int size, int x, int y) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The star on its tile at every size the install draws: a clear corner, the coral tile, the
// sunshine star in the middle, and its point at the top.
TEST(AppIcon, ASunshineStarOnACoralTileAtEverySize) {
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const auto px = AppIcon::Rgba(size);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size * 4);
        EXPECT_EQ(At(px, size, 0, 0) & 0xFF, 0u) << "the corner is see-through";
        EXPECT_EQ(At(px, size, size / 2, size / 2 + size / 20), 0xFFC93CFFu) << "the star's middle";
        EXPECT_EQ(At(px, size, size / 8, size / 2), 0xFF7A59FFu) << "the tile beside the star";
        if (size >= 48) {
            EXPECT_EQ(At(px, size, size / 2, size * 36 / 100), 0xFFC93CFFu) << "the star's top point";
        }
    }
    const std::string svg = AppIcon::Svg();
    EXPECT_NE(svg.find("<polygon"), std::string::npos);
    EXPECT_NE(svg.find("#FFC93C"), std::string::npos);
    EXPECT_NE(svg.find("#FF7A59"), std::string::npos);
}

}  // namespace
