/*
 * Provides small value types and helpers for vectors, colours, angles and number conversion. The
 * functions keep no state, so they can be called in any order. Several of them settle awkward
 * input themselves: sums and casts are held to the int range, near-zero vectors normalise to zero,
 * and interpolation clamps its fraction. Angles are passed in degrees and turned into radians only
 * inside Rotate.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tw {

// a + b held to the int range: remote settings may bring any 32-bit delta, and an overflow
// would be undefined.
constexpr int SaturatingAdd(int a, int b) {
    // The sum of two ints fits in a long long, so it is formed there first and clamped afterwards:
    // INT32_MAX + 1 gives INT32_MAX.
    long long sum = static_cast<long long>(a) + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
}

// Toward zero and held to the int range: the cast alone is undefined outside it.
inline int32_t TruncateToInt32(double value) {
    // NaN fails both range checks below and would otherwise reach the cast, which is undefined for
    // it.
    if (std::isnan(value)) return 0;
    // Both int limits are exact as doubles, so the comparisons have no rounding gap: 3e9 gives
    // INT32_MAX, while -2.7 passes both and is cut to -2.
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    // The unit vector in this direction; zero for a (near) zero vector.
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can be given where a Vec3 is wanted, with z at 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 Normalized() const {
        float l = Length();
        // The threshold avoids dividing by zero and blowing rounding noise up to full length.
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    // Interpolation with the fraction clamped to [0, 1].
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// Colour with float channels in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The angle in degrees reduced into [0, 360).
inline float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -30 is still -30 here and becomes 330.
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-9 plus 360 rounds to exactly 360 in float, which is outside the
    // range, so it wraps to 0.
    return r >= 360.0f ? 0.0f : r;
}

// Shortest signed difference from `current` to `target` in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference of -340 reduces to 20; from 10 to 350 it is 340, which
    // becomes -20.
    float d = Repeat360(target - current);
    return d > 180.0f ? d - 360.0f : d;
}

// Positive degrees turn from the x axis towards the y axis: (1, 0) by 90 gives about (0, 1).
inline Vec2 Rotate(Vec2 v, float degrees) {
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace math
}  // namespace tw
