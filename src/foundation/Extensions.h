#pragma once
// The game's shared helpers over teams, sides, colours, angles and texts, and the two scene objects that
// every screen reaches (the main camera and the canvas that survives scene changes).
//
// Angles are in degrees, counter-clockwise from +x. Logic positions are in logic units; the mirror line
// of the battlefield (`middleX`, logic units) belongs to the battle and is passed in, so a command from
// the other player is turned into the local point of view by x -> 2·middleX − x and d -> 180 − d.
#include "engine/core/Random.h"
#include "engine/rendering/Color.h"
#include "foundation/Preferences.h"
#include "foundation/Types.h"
#include "foundation/ValueTypes.h"

#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class Rig;
} // namespace engine

namespace IconSystem {
enum class IconID : int;
}

namespace Extensions {

/// The current scene's main camera, looked up again once the cached one is gone.
engine::Camera* Camera();
/// Turns a skeleton's aiming bone toward a world point: the point is taken into the skeleton's own space
/// (its object's scale, a mirror included), where the rig's aim constraint follows it. Nothing when the
/// skeleton has no aiming bone.
void AimToTarget(engine::Rig& skeleton, glm::vec2 target);
engine::Canvas* DontDestroyCanvas();
void SetDontDestroyCanvas(engine::Canvas* canvas);

Team GetOppositeTeam(Team team);
Side GetOpposite(Side side);
Preferences::Color GetOpposite(Preferences::Color color);
/// +1 or −1: the way that team's units face along x, towards the other board.
int GetDirection(Team team);
/// The local player's team takes the player's colour choice, the opponent the other.
Preferences::Color GetColorChoice(Team team);
engine::Color GetColor(Team team);
engine::Color GetColor(Preferences::Color color);
/// "Blue" or "Red": the skin name of a unit of that team.
std::string GetColorID(Team team);
std::string GetColorID(Preferences::Color color);

float GetAngle(glm::vec2 direction);
/// GetAngle rounded to the nearest whole degree, halves to even.
int GetAngleInt(glm::vec2 direction);
glm::vec2 DegreeToVector2(float degree);
glm::vec2 DegreeToVector2(int degree);
glm::vec2 RadianToVector2(float radian);
glm::vec2 RadianToVector2(int radian);
/// Turns `point` about `origin` clockwise by `degree`, rounding each axis half to even.
SerializeVector2Int Rotate(SerializeVector2Int point, glm::ivec2 origin, float degree);
/// Rotate by one angle many times: its sine and cosine worked out once, the same points as Rotate's.
struct Rotation {
    explicit Rotation(float degree);
    SerializeVector2Int operator()(SerializeVector2Int point, glm::ivec2 origin) const;
    float s, c;
};

float DegreeViseVersa(float degree);
int DegreeViseVersa(int degree);
SerializeVector2Int PositionViseVersa(SerializeVector2Int position, int middleX);
glm::ivec2 PositionViseVersa(glm::ivec2 position, int middleX);
glm::vec2 PositionViseVersa(glm::vec2 position, float middleX);
/// A cell mirrored about the battlefield's middle: x -> 2·(middleX ÷ logicGridSize) − x.
GridCoordination PositionViseVersa(GridCoordination cell, int middleX);

/// A countdown in a time-span format ("dd", "hh", "mm", "ss", quoted text copied). Under FA the format is
/// reversed first, so "hh':'mm':'ss" writes seconds first and reads in order once shaped right to left.
/// A time below zero is written as zero.
std::string ToTimer(float seconds, std::string_view format);
/// The icon of a reward kind: its number plus 100.
IconSystem::IconID ToIconID(int rewardKind);

/// Shuffles in place: for n from the count down to 2, swaps item n − 1 with a uniform pick of 0..n − 1.
template <typename T>
void Shuffle(std::vector<T>& list) {
    for (auto n = static_cast<int>(list.size()); n > 1; --n) {
        const int k = engine::Random::Range(0, n);
        std::swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n - 1)]);
    }
}

} // namespace Extensions
