/*
 * Checks the triangles a ShapeMesh builds by measuring them instead of comparing vertices, so the
 * tessellation may change as long as the shape stays right. CoveredArea sums the mesh's area for
 * comparison with the exact circle formulas, and Covers probes single points to tell which corner
 * was cut or filled. Rounded rectangles and fillets are complementary: a fillet is the piece that
 * rounding takes away from a corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/ShapeMesh.h"

using Desktop::ShapeMesh;
using Engine::Rect;
using Engine::Vector2;

namespace {

// The area the mesh covers, each triangle weighted by its vertices' mean coverage.
float CoveredArea(const ShapeMesh& m) {
    double area = 0;
    // Written as i + 2 < size, because size - 2 would wrap round to a huge number for an empty
    // mesh.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        // Half the cross product of two edges; fabs makes the result independent of the triangle's
        // winding.
        const double t = std::fabs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                   (c.position.x - a.position.x) * (b.position.y - a.position.y)) /
                         2;
        area += t * (a.coverage + b.coverage + c.coverage) / 3;
    }
    return static_cast<float>(area);
}

// Whether a point lies in a fully covered triangle.
bool Covers(const ShapeMesh& m, Vector2 p) {
    auto side = [](Vector2 a, Vector2 b, Vector2 q) { return (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y); };
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        if (a.coverage < 1 || b.coverage < 1 || c.coverage < 1) continue;
        const float d1 = side(a.position, b.position, p), d2 = side(b.position, c.position, p),
                    d3 = side(c.position, a.position, p);
        // Mixed signs put the point outside. A zero counts for neither sign, so a point on an edge
        // is covered, whichever way the triangle winds.
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

TEST(ShapeMesh, RoundedRectanglesCoverTheirAreaWithTheFlaggedCornersCut) {
    const Rect r{10, 20, 200, 100};
    const float radius = 30;
    // For radius 30 this is about 193: the 30 by 30 corner square less a quarter circle.
    const float cut = (4 - kPi) / 4 * radius * radius;  // what one rounded corner takes away
    struct Case {
        ShapeMesh::Corners corners;
        int rounded;
    } cases[] = {
        {{true, true, true, true}, 4},
        {{false, false, false, false}, 0},
        {{true, false, false, true}, 2},
        {{false, true, false, false}, 1},
    };
    for (const auto& c : cases) {
        // The expected area is the same with and without a fringe, because CoveredArea counts
        // partly covered triangles only in part.
        for (float fringe : {0.0f, 1.0f}) {
            ShapeMesh m;
            m.AddRoundedRect(r, radius, c.corners, fringe);
            const float expected = r.width * r.height - static_cast<float>(c.rounded) * cut;
            EXPECT_NEAR(CoveredArea(m), expected, expected * 0.01f) << c.rounded << " corners, fringe " << fringe;
            // A rounded corner's tip is outside; a square one's is inside.
            EXPECT_EQ(Covers(m, {r.x + 1, r.y + r.height - 1}), !c.corners.topLeft);
            // y grows upwards, so y + height is the top edge. A point one unit in from both edges
            // is about 41 from the arc's centre, beyond the radius of 30.
            EXPECT_EQ(Covers(m, {r.x + r.width - 1, r.y + r.height - 1}), !c.corners.topRight);
            EXPECT_EQ(Covers(m, {r.x + 1, r.y + 1}), !c.corners.bottomLeft);
            EXPECT_EQ(Covers(m, {r.x + r.width - 1, r.y + 1}), !c.corners.bottomRight);
            EXPECT_TRUE(Covers(m, {r.x + r.width / 2, r.y + r.height / 2}));
        }
    }
}

TEST(ShapeMesh, TheRadiusIsAShareOfTheShorterSideAndAtMostHalfOfIt) {
    EXPECT_FLOAT_EQ(ShapeMesh::RadiusFor({0, 0, 200, 100}, 0.25f), 25);
    EXPECT_FLOAT_EQ(ShapeMesh::RadiusFor({0, 0, 80, 300}, 0.5f), 40);
    EXPECT_FLOAT_EQ(ShapeMesh::RadiusFor({0, 0, 80, 300}, 3.0f), 40);
    // A pill: radius half the height, no straight part left at the ends.
    ShapeMesh m;
    // Empty braces must leave the corners rounded: with square ones the area would be 4000, while
    // the pill covers 2400 + 1257 = 3657.
    m.AddRoundedRect({0, 0, 100, 40}, 20, {}, 0);
    EXPECT_NEAR(CoveredArea(m), 60 * 40 + kPi * 400, 30);
}

TEST(ShapeMesh, TheInvertedFormDrawsOnlyTheFilletsOfTheFlaggedCorners) {
    const Rect r{0, 0, 100, 100};
    const float radius = 25;
    const float fillet = (1 - kPi / 4) * radius * radius;
    ShapeMesh none;
    none.AddFillets(r, radius, {false, false, false, false}, 1);
    EXPECT_TRUE(none.indices.empty());
    ShapeMesh two;
    two.AddFillets(r, radius, {true, false, false, true}, 0);
    EXPECT_NEAR(CoveredArea(two), 2 * fillet, fillet * 0.05f);
    // The corner tip is in the fillet, the middle of the tile is not.
    EXPECT_TRUE(Covers(two, {1, 99}));
    EXPECT_TRUE(Covers(two, {99, 1}));
    EXPECT_FALSE(Covers(two, {99, 99}));
    EXPECT_FALSE(Covers(two, {50, 50}));
    // 12.5 in from both edges is 17.7 from the arc's centre at (25, 75), less than the radius of
    // 25, so the point lies outside the fillet although it is near the flagged corner.
    EXPECT_FALSE(Covers(two, {radius * 0.5f, 100 - radius * 0.5f}));
}
