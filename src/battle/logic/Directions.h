#pragma once
// The arithmetic every rule shares, written so that both devices of a match and both mirrored boards get
// the same bits: whole-degree directions from a fixed table, rounding half to even, and distances compared
// through 64-bit squared lengths rather than float roots.
#include <cstdint>
#include <glm/vec2.hpp>

namespace Logic {

/// (cos d, sin d) of a whole degree d, 0 along +x, growing counter-clockwise. DegreeDirection(180 - d) is
/// exactly DegreeDirection(d) with x negated.
glm::vec2 DegreeDirection(int degree);

/// Nearest integer, halves to the even one.
int RoundHalfEven(float v);
glm::ivec2 RoundHalfEven(glm::vec2 v);

float Length(glm::vec2 v);
/// The unit vector of v, or (0, 0) when v is not longer than 0.00001.
glm::vec2 Normalized(glm::vec2 v);

std::int64_t SquaredLength(glm::ivec2 v);
/// Whether |v| <= distance (or < when not inclusive), decided exactly.
bool WithinDistance(glm::ivec2 v, float distance, bool inclusive);

} // namespace Logic
