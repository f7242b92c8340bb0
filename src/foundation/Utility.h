#pragma once
// Shared helpers of the interface: what lies under the pointer, the press animation of menu buttons, the
// level curve, a counting number text, and the neighbour offsets of a board cell.
#include "engine/widgets/EventSystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace Utility {

/// Diagonal, orthogonal and all eight neighbours of a cell, as (x, y) offsets.
inline constexpr std::array<glm::ivec2, 4> CrossData{{{-1, 1}, {1, -1}, {-1, -1}, {1, 1}}};
inline constexpr std::array<glm::ivec2, 4> PlusData{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
inline constexpr std::array<glm::ivec2, 8> FullAroundData{
    {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}, {1, -1}, {-1, -1}, {1, 1}}};

/// Every UI element under the pointer (touch 0, or the mouse), topmost first. The list is shared: the
/// next call refills it.
std::vector<engine::UIHit>& GetTouchedUI();
/// The same at a screen point (pixels, y down); the point is written to the log.
std::vector<engine::UIHit>& GetTouchedUI(glm::vec2 screen);

/// Shrinks the button by `sizeFactor` and springs it back over `time` seconds, then runs the action.
void DoActionButton(std::function<void()> action, engine::Object& button, float time, float sizeFactor);

/// XP needed for a level: 10·L·(L + 1), computed in 32-bit floats as ((L + 0.5)² × 10 − 2.5).
std::uint32_t ConvertLevelToXp(std::uint32_t level);
/// The largest level whose XP is no more than `xp`.
std::uint32_t ConvertXpToLevel(std::uint32_t xp);

/// Counts the text from `previous` to `current` over one second, showing the whole part.
void TextTween(int previous, int current, engine::Text& text);

} // namespace Utility
