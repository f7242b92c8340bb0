#pragma once
// Where the rules find a unit, and how a playback shows what they resolved. A unit stands where its
// logic half is (its cell's centre); the unit a point lands on is the first, in the match's unit order,
// whose centre lies closer than half a world unit to the point, so both devices and the computer opponent
// agree on it. (A touch on the board finds its unit with InputManager::ClosestToTouch.)
#include "engine/tasks/Scheduler.h"
#include "foundation/Types.h"

#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
}
namespace Logic {
struct HitResult;
struct HealResult;
struct ShieldResult;
class IMatch;
class Unit;
} // namespace Logic

namespace Abilities {

/// A unit's place in world units.
glm::vec2 WorldPosition(const Logic::Unit& unit);
/// The first unit (of `team` when given) whose logic half stands closer than 0.5 world units to
/// `worldPoint`, or null.
GameplaySystem::Data::UniversalUnitData* UnitAt(Logic::IMatch& match, glm::vec2 worldPoint,
                                                std::optional<::Team> team = std::nullopt);

/// A hit as its unit shows it: it charges the hit side's fury and starts the unit's reaction. Misses show
/// nothing. The answer is the reaction's task, 0 when there is none running.
engine::TaskId ShowHit(const Logic::HitResult& hit);
engine::TaskId ShowHeal(Logic::IMatch& match, const Logic::HealResult& heal);
engine::TaskId ShowShield(Logic::IMatch& match, const Logic::ShieldResult& shield);
/// Whether every task of the list has ended.
bool AllEnded(const std::vector<engine::TaskId>& tasks);

} // namespace Abilities
