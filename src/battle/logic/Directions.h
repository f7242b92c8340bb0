#pragma once
// The arithmetic every rule shares, written so that both devices of a match and both mirrored boards get
// the same bits: whole-degree directions from a fixed table, rounding half to even, and distances compared
// through 64-bit squared lengths rather than float roots.
#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>

namespace Logic {

/// (cos d, sin d) of a whole degree d, 0 along +x, growing counter-clockwise. DegreeDirection(180 - d) is
/// exactly DegreeDirection(d) with x negated.
glm::vec2 DegreeDirection(int degree);

/// Nearest integer, halves to the even one.
int RoundHalfEven(float v);
glm::ivec2 RoundHalfEven(glm::vec2 v);

// The small ones are inline: a dry run calls them a few hundred thousand times a frame.

inline float Length(glm::vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

/// The unit vector of v, or (0, 0) when v is not longer than 0.00001.
inline glm::vec2 Normalized(glm::vec2 v) {
    const float length = Length(v);
    if (!(length > 1e-5f)) return {0, 0};
    return {v.x / length, v.y / length};
}

inline std::int64_t SquaredLength(glm::ivec2 v) {
    return static_cast<std::int64_t>(v.x) * v.x + static_cast<std::int64_t>(v.y) * v.y;
}

/// Whether |v| <= distance (or < when not inclusive), decided exactly.
inline bool WithinDistance(glm::ivec2 v, float distance, bool inclusive) {
    // Both sides are exact in double: the squared length stays below 2^53, and a float squared needs 48 bits.
    const double lhs = static_cast<double>(SquaredLength(v));
    const double rhs = static_cast<double>(distance) * static_cast<double>(distance);
    if (distance < 0) return false;
    return inclusive ? lhs <= rhs : lhs < rhs;
}

} // namespace Logic
