/*
 * Builds triangle lists for rectangles, rounded rectangles, corner fillets and discs. The Add
 * methods append, and their indices count from the start of the whole mesh, so several shapes can
 * share one mesh until Clear. Rounded rectangles and discs become an anticlockwise outline that
 * AddConvex fills and rings with the fringe. Fillets are not convex, so AddFillets makes its own
 * fans. The fringe runs from coverage 1 to 0 and is centred on the true edge.
 */
#include "desktop/ShapeMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Desktop {

using Engine::Rect;
using Engine::Vector2;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

Vector2 Normalised(Vector2 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector stands for "no direction"; AddConvex relies on it to recognise outline points
    // that coincide.
    return l > 1e-6f ? Vector2{v.x / l, v.y / l} : Vector2{0, 0};
}

// Appends the arc around a centre from angle a0 to a1 (radians, anticlockwise).
void Arc(std::vector<Vector2>& out, Vector2 c, float r, float a0, float a1, int segments) {
    // Both ends are included, so an arc has segments + 1 points.
    for (int i = 0; i <= segments; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
        out.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
}
// The same rectangle with its width and height made positive (a negative size spans the other way).
Rect WithPositiveSize(Rect r) {
    // For example, x 10 with width -4 becomes x 6 with width 4.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

}  // namespace

int ShapeMesh::SegmentsFor(float radiusPixels) {
    // The gap between a chord and its arc grows with the radius and shrinks with the square of the
    // segment count, so a square root keeps it at roughly 0.12 pixels until the cap of 16. A
    // radius of 16 pixels gives 4 * 1.6 = 6.4, so 7 segments.
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(std::max(0.0f, radiusPixels)) * 1.6f)), 2, 16);
}

float ShapeMesh::RadiusFor(const Rect& rect, float fraction) {
    // Absolute sizes let a rectangle with negative width or height get the same radius: fraction
    // 0.25 of an 80 by -40 one is 10.
    const float shorter = std::min(std::fabs(rect.width), std::fabs(rect.height));
    return std::clamp(fraction, 0.0f, 0.5f) * shorter;
}

int ShapeMesh::Push(Vector2 p, float coverage) {
    vertices.push_back({p, coverage});
    return static_cast<int>(vertices.size()) - 1;
}

void ShapeMesh::AddRect(const Rect& r) {
    const int a = Push({r.x, r.y}, 1), b = Push({r.x + r.width, r.y}, 1);
    const int c = Push({r.x + r.width, r.y + r.height}, 1), d = Push({r.x, r.y + r.height}, 1);
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

void ShapeMesh::AddConvex(const std::vector<Vector2>& outline, float fringe) {
    const int n = static_cast<int>(outline.size());
    if (n < 3) return;
    Vector2 centre{0, 0};
    for (const Vector2& p : outline) centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(n));
    if (fringe <= 0) {
        const int c = Push(centre, 1);
        const int first = static_cast<int>(vertices.size());
        for (const Vector2& p : outline) Push(p, 1);
        // The modulo joins the last outline point back to the first and closes the fan.
        for (int i = 0; i < n; ++i) indices.insert(indices.end(), {c, first + i, first + (i + 1) % n});
        return;
    }
    // Inner ring half a fringe inside the outline, outer ring half a fringe outside, so the
    // shape keeps its size and its edge fades over one fringe.
    const int c = Push(centre, 1);
    const int inner = static_cast<int>(vertices.size());
    std::vector<Vector2> normals(n);
    // For each point, finds the offset that moves both neighbouring edges outward by one unit, not
    // just the point itself.
    for (int i = 0; i < n; ++i) {
        const Vector2 prev = outline[(i + n - 1) % n], cur = outline[i], next = outline[(i + 1) % n];
        const Vector2 e0 = Normalised(cur - prev), e1 = Normalised(next - cur);
        // Outward normals of an anticlockwise outline point to the right of each edge.
        Vector2 n0{e0.y, -e0.x}, n1{e1.y, -e1.x};
        // Neighbouring arcs can meet in the same point, as when the radius is half the height,
        // which leaves an edge of no length. Such an edge borrows the normal of the other one.
        if (e0.x == 0 && e0.y == 0) n0 = n1;
        if (e1.x == 0 && e1.y == 0) n1 = n0;
        Vector2 m = Normalised(n0 + n1);
        // The cosine of half the turn at this point. At a square corner it is about 0.707, so the
        // offset is 1.414 long and each side moves by exactly one. The floor of 0.3 keeps a sharp
        // point from shooting out more than about 3.3 times the distance.
        const float cosHalf = std::max(0.3f, m.x * n1.x + m.y * n1.y);
        normals[i] = m * (1.0f / cosHalf);
    }
    const float h = fringe * 0.5f;
    for (int i = 0; i < n; ++i) Push(outline[i] - normals[i] * h, 1);
    const int outer = static_cast<int>(vertices.size());
    for (int i = 0; i < n; ++i) Push(outline[i] + normals[i] * h, 0);
    // Each outline edge gives one solid triangle from the centre to the inner ring and two that
    // fade from the inner ring to the outer.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        indices.insert(indices.end(), {c, inner + i, inner + j});
        indices.insert(indices.end(), {inner + i, outer + i, outer + j, inner + i, outer + j, inner + j});
    }
}

void ShapeMesh::AddRoundedRect(const Rect& rect, float radius, Corners corners, float fringe) {
    const Rect r = WithPositiveSize(rect);
    if (r.width <= 0 || r.height <= 0) return;
    // Half the shorter side is the most two corners on one side can share; there the arcs meet and
    // the straight part vanishes.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (radius <= 0 || !(corners.topLeft || corners.topRight || corners.bottomLeft || corners.bottomRight)) {
        if (fringe <= 0) AddRect(r);
        else AddConvex({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fringe);
        return;
    }
    // The fringe is about one screen pixel wide, so dividing by it gives the radius in pixels:
    // radius 12 with fringe 0.5 is 24 pixels, so 8 segments. The lower bound avoids a division by
    // zero when there is no fringe.
    const int seg = SegmentsFor(radius / std::max(fringe, 1e-3f));
    std::vector<Vector2> outline;
    outline.reserve(4 * (seg + 1));
    // Anticlockwise from the bottom-right corner.
    if (corners.bottomRight) Arc(outline, {x1 - radius, y0 + radius}, radius, -kPi / 2, 0, seg);
    else outline.emplace_back(x1, y0);
    if (corners.topRight) Arc(outline, {x1 - radius, y1 - radius}, radius, 0, kPi / 2, seg);
    else outline.emplace_back(x1, y1);
    if (corners.topLeft) Arc(outline, {x0 + radius, y1 - radius}, radius, kPi / 2, kPi, seg);
    else outline.emplace_back(x0, y1);
    if (corners.bottomLeft) Arc(outline, {x0 + radius, y0 + radius}, radius, kPi, 1.5f * kPi, seg);
    else outline.emplace_back(x0, y0);
    AddConvex(outline, fringe);
}

void ShapeMesh::AddFillets(const Rect& rect, float radius, Corners corners, float fringe) {
    const Rect r = WithPositiveSize(rect);
    // A rectangle with no width or height gets radius 0 here and leaves at the next line.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius <= 0) return;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const int seg = SegmentsFor(radius / std::max(fringe, 1e-3f));
    struct Corner {
        bool on;
        Vector2 tip;     // the corner point of the rectangle
        Vector2 centre;  // the centre of the rounded corner's circle
        float a0;        // the arc, from a0 over a quarter turn
    };
    const Corner list[4] = {
        {corners.bottomRight, {x1, y0}, {x1 - radius, y0 + radius}, -kPi / 2},
        {corners.topRight, {x1, y1}, {x1 - radius, y1 - radius}, 0},
        {corners.topLeft, {x0, y1}, {x0 + radius, y1 - radius}, kPi / 2},
        {corners.bottomLeft, {x0, y0}, {x0 + radius, y0 + radius}, kPi},
    };
    for (const Corner& k : list) {
        if (!k.on) continue;
        // A fan from the corner point over the arc; the arc's edge fades toward the circle's
        // centre, which is outside the fillet.
        const int tip = Push(k.tip, 1);
        const int first = static_cast<int>(vertices.size());
        for (int i = 0; i <= seg; ++i) {
            const float a = k.a0 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(seg);
            const Vector2 dir{std::cos(a), std::sin(a)};
            // The solid edge lies half a fringe further from the circle's centre than the true
            // arc, on the fillet's side, so the fade straddles the same line as that of a rounded
            // rectangle with this radius.
            Push(k.centre + dir * (radius + fringe * 0.5f), 1);
            if (fringe > 0) Push(k.centre + dir * (radius - fringe * 0.5f), 0);
        }
        // With a fringe the vertices alternate between solid and faded, so the next solid one is
        // two further on, and a + 1 and b + 1 below are the faded partners.
        const int step = fringe > 0 ? 2 : 1;
        for (int i = 0; i < seg; ++i) {
            const int a = first + i * step, b = first + (i + 1) * step;
            indices.insert(indices.end(), {tip, a, b});
            if (fringe > 0) indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
}

void ShapeMesh::AddDisc(Vector2 centre, float radius, float fringe) {
    if (radius <= 0) return;
    // SegmentsFor counts for a quarter circle, hence the factor of 4.
    const int seg = SegmentsFor(radius / std::max(fringe, 1e-3f)) * 4;
    std::vector<Vector2> outline;
    outline.reserve(seg);
    // Stops before the full turn, since that point would repeat the first one and AddConvex closes
    // the outline itself.
    for (int i = 0; i < seg; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        outline.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    AddConvex(outline, fringe);
}

}  // namespace Desktop
