#pragma once
#include <cmath>
#include <numbers>

#include "engine/core/Math.h"

namespace Engine {

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Translate * rotate (degrees, anticlockwise) * scale.
    static Matrix2D TRS(Vector2 translation, float degrees, Vector2 scale) {
        const float r = degrees * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Matrix2D operator*(const Matrix2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // The inverse; a degenerate transform (a zero scale) gives a transform that maps everything
    // far away, so nothing collapsed to a point is ever hit.
    Matrix2D Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 1e30f, 1e30f};
        const float inv = 1.0f / det;
        Matrix2D m{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        return m;
    }
    // Rotation in degrees and scale along the local axes, for a transform without shear.
    float Rotation() const { return std::atan2(b, a) * 180.0f / std::numbers::pi_v<float>; }
    Vector2 Scale() const {
        const float sx = std::sqrt(a * a + b * b);
        const float sy = sx > 0 ? Determinant() / sx : std::sqrt(c * c + d * d);
        return {sx, sy};
    }
};

}  // namespace Engine
