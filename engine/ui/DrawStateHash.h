#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/Math.h"

namespace Engine {

// A running hash of what a frame draws: two frames with the same hash look the same, so a
// front end need not draw the second. Cheap enough to take over every element each frame.
class DrawStateHash {
public:
    void Add(std::uint64_t v) {
        value_ ^= v + 0x9E3779B97F4A7C15ull + (value_ << 6) + (value_ >> 2);
        value_ *= 0xFF51AFD7ED558CCDull;
    }
    void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void Add(float f) {
        // memcpy, not std::bit_cast: the browser build's C++ library (clang 14) has no bit_cast.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<std::uint64_t>(bits));
    }
    void Add(bool b) { Add(static_cast<std::uint64_t>(b ? 1 : 2)); }
    void Add(Vector2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const Rect& r) {
        Add(r.x);
        Add(r.y);
        Add(r.width);
        Add(r.height);
    }
    void Add(std::string_view s) {
        std::uint64_t h = 1469598103934665603ull;
        for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
        Add(h);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0x84222325CBF29CE4ull;
};

}  // namespace Engine
