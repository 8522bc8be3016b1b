/*
 * Draws a five-pointed star on a rounded tile, once as pixels and once as SVG text. The constants
 * place the shapes on a unit square, and both outputs scale those same numbers: Rgba samples
 * points of the square and asks the geometry helpers what covers each one, while Svg multiplies by
 * its canvas size. StarPoints feeds both, so changing a constant changes the two together.
 */
#include "desktop/AppIcon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace Desktop {

namespace {

// The drawing on a unit square, y down.
constexpr float kInset = 0.0625f;  // room around the tile, as the desktop's icons have
constexpr float kTileRadius = 0.19f;
constexpr float kStarX = 0.5f;
// Below the middle because the star reaches further up than down: it spans y from 0.19 to about
// 0.805, so its height ends up nearly centred on the tile.
constexpr float kStarY = 0.53f;
constexpr float kStarOuter = 0.34f;
constexpr float kStarInner = 0.155f;  // a round, friendly star rather than a sharp one
// The full width of the band, half of it on each side of the star's edge.
constexpr float kOutline = 0.04f;

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kTile{0xFF, 0x7A, 0x59};           // the app's coral
constexpr Rgb kStar{0xFF, 0xC9, 0x3C};           // the app's sunshine
constexpr Rgb kOutlineColour{0xFF, 0xF6, 0xE9};  // the app's cream paper

struct Point {
    float x, y;
};

// Alternates the outer and inner radius every 36 degrees from -90, which points up because y runs
// down. Point 0 is the top tip at (0.5, 0.19), point 5 the lower notch at (0.5, 0.685).
std::array<Point, 10> StarPoints() {
    std::array<Point, 10> points{};
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? kStarOuter : kStarInner;
        const float angle = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        points[i] = {kStarX + radius * std::cos(angle), kStarY + radius * std::sin(angle)};
    }
    return points;
}

// Even-odd test: each edge crossed by a ray to the right flips the answer. The y comparison comes
// first and rejects horizontal edges, which would otherwise divide by zero.
bool InsidePolygon(const std::array<Point, 10>& poly, Point p) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

float DistanceToOutline(const std::array<Point, 10>& poly, Point p) {
    float best = 1e9f;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[j], b = poly[i];
        const float dx = b.x - a.x, dy = b.y - a.y;
        // Clamping t keeps the nearest point on the segment itself, so the band is round at the
        // star's corners.
        const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

// Measures from the nearest point of an inner square running from 0.2525 to 0.7475. Near a corner,
// (0.07, 0.07) is about 0.26 away and falls outside the radius of 0.19; (0.5, 0.07) is 0.1825 away
// and falls inside.
bool InsideTile(Point p) {
    const float lo = kInset + kTileRadius, hi = 1 - kInset - kTileRadius;
    const float cx = std::clamp(p.x, lo, hi), cy = std::clamp(p.y, lo, hi);
    return std::hypot(p.x - cx, p.y - cy) <= kTileRadius && p.x >= kInset && p.x <= 1 - kInset && p.y >= kInset &&
           p.y <= 1 - kInset;
}

}  // namespace

std::vector<std::uint8_t> AppIcon::Rgba(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
    if (size <= 0) return pixels;
    const auto star = StarPoints();
    constexpr int kSamples = 4;  // per axis: smooth edges at every size
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{(static_cast<float>(x) + (sx + 0.5f) / kSamples) / static_cast<float>(size),
                                  (static_cast<float>(y) + (sy + 0.5f) / kSamples) / static_cast<float>(size)};
                    const Rgb* colour = nullptr;
                    // The outline is tested first because its band covers both sides of the star's
                    // edge.
                    if (DistanceToOutline(star, p) <= kOutline / 2) colour = &kOutlineColour;
                    else if (InsidePolygon(star, p)) colour = &kStar;
                    else if (InsideTile(p)) colour = &kTile;
                    if (!colour) continue;
                    r += colour->r;
                    g += colour->g;
                    b += colour->b;
                    a += 1;
                }
            }
            std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            // Pixels with no covered sample stay fully transparent; dividing by a would fail here.
            if (a == 0) continue;
            // Colour is averaged over the covered samples only and coverage goes into alpha: 8 of
            // 16 samples on the tile give full coral with alpha 128.
            px[0] = static_cast<std::uint8_t>(std::lround(r / a));
            px[1] = static_cast<std::uint8_t>(std::lround(g / a));
            px[2] = static_cast<std::uint8_t>(std::lround(b / a));
            px[3] = static_cast<std::uint8_t>(std::lround(255.0f * a / (kSamples * kSamples)));
        }
    }
    return pixels;
}

std::string AppIcon::Svg() {
    constexpr float kSize = 256;
    std::string points;
    for (const Point& p : StarPoints()) points += fmt::format("{:.2f},{:.2f} ", p.x * kSize, p.y * kSize);
    // Drops the space left after the last point.
    points.pop_back();
    const auto hex = [](Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); };
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" viewBox=\"0 0 {0} {0}\">\n"
        "  <rect x=\"{1:.2f}\" y=\"{1:.2f}\" width=\"{2:.2f}\" height=\"{2:.2f}\" rx=\"{3:.2f}\" fill=\"{4}\"/>\n"
        "  <polygon points=\"{5}\" fill=\"{6}\" stroke=\"{7}\" stroke-width=\"{8:.2f}\" stroke-linejoin=\"round\"/>\n"
        "</svg>\n",
        kSize, kInset * kSize, (1 - 2 * kInset) * kSize, kTileRadius * kSize, hex(kTile), points, hex(kStar),
        hex(kOutlineColour), kOutline * kSize);
}

}  // namespace Desktop
