/*
 * A small colour value type that the camera, the renderables and the draw list's vertices pass
 * around by value or reference.
 */
#pragma once
// A colour with straight (not premultiplied) alpha, each channel 0..1.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    // Channels are stored unclamped; the renderer clamps them when it converts to bytes.
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    /// "#rrggbb" or "#rrggbbaa"; nullopt when malformed.
    static std::optional<Color> FromHex(std::string_view hex);
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    // Compares floats exactly; Camera::SetBackground and Renderable::SetColor use it to ignore
    // unchanged colours.
    friend constexpr bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

} // namespace engine
