#pragma once
// A four-component vector of floats: positions with a fourth component, and RGBA colours.
// The components x, y, z, w are also reachable as r, g, b, a (accessors to the object's own members).

#include <cstdint>

namespace brisel {

struct Vector4f {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vector4f() = default;
    constexpr Vector4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr float& r() { return x; }
    constexpr float& g() { return y; }
    constexpr float& b() { return z; }
    constexpr float& a() { return w; }
    constexpr float r() const { return x; }
    constexpr float g() const { return y; }
    constexpr float b() const { return z; }
    constexpr float a() const { return w; }

    // A colour from the packed form of configuration and material files, red in the lowest byte
    // (0xBBGGRR), with the given alpha.
    static constexpr Vector4f fromPackedRgb(uint32_t packed, float alpha) {
        return {static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                static_cast<float>((packed >> 16) & 0xFF) / 255.0f, alpha};
    }

    // All four components (alpha included) times the factor.
    constexpr Vector4f scaled(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr Vector4f operator*(float f) const { return scaled(f); }
    constexpr bool operator==(const Vector4f&) const = default;
};

}  // namespace brisel
