#pragma once
// The ways a shot resolves, shared by every unit, ultimate and spell: a straight shot that stops at the
// first live enemy it hits, an area strike that hits every live enemy in range once, hit tests that only
// look, and the snapping of aimed points to the half-cell lattice. Points are logic units; directions are
// unit vectors.
#include "battle/logic/Physics.h"
#include "battle/logic/Records.h"
#include "foundation/Types.h"

#include <glm/vec2.hpp>
#include <typeinfo>
#include <vector>

namespace Logic {
class Bullet;
class Unit;
} // namespace Logic

namespace Logic::bulletLogics {

class BulletStrategies {
public:
    struct HitData {
        bool isHit = false;
        glm::ivec2 HitPosition{0, 0};
        Unit* hittedUnit = nullptr;
        HitData() = default;
        HitData(bool isSurvived, glm::ivec2 deathPosition, Unit* unit)
            : isHit(isSurvived), HitPosition(deathPosition), hittedUnit(unit) {}
    };

    /// Along `direction` from the bullet's start, against the shooter's enemies, nearest first; each
    /// counted hit spends one bullet health. Ends at the last hit or out of range.
    static void DirectionBulletAction(glm::vec2 direction, Bullet& bullet, bool canHeadShot, bool isUltimate,
                                      std::vector<HitResult>& list);
    /// One ray hit: a live unit's head or body takes the shooter's damage, an action circle only fires its
    /// enter callback, a dead unit is passed.
    static HitResult BulletBehaviour(const RaycastSystem::RaycastHit& hit, Bullet& bullet, bool canHeadShot,
                                     bool isUltimate);
    /// Every live unit of the other side within explotionRadius x radiusMulti of the point, in deck
    /// order, at most maxHitCount of them (0 or less: no limit). The bullet ends at the point.
    static void TargetBulletShootAction(Unit& unit, glm::ivec2 targetPosition, Bullet& bullet, bool isUltimate,
                                        float radiusMulti, int maxHitCount, std::vector<HitResult>& list);

    /// The first unit of `team` the ray meets, alive unless countDead.
    static HitData DidHit(glm::vec2 direction, glm::ivec2 startPosition, Team team, bool countDead);
    /// The same, only hits strictly closer than `distance`.
    static HitData DidHit(glm::vec2 direction, glm::ivec2 startPosition, float distance, Team team, bool countDead);
    /// Along the segment from start to end.
    static HitData DidHit(glm::ivec2 startPosition, glm::ivec2 endPosition, Team team, bool countDead);
    /// Only units of exactly the kind T.
    template <typename T>
    static HitData DidHit(glm::vec2 direction, glm::ivec2 startPosition, Team team, bool countDead) {
        return DidHitKind(typeid(T), direction, startPosition, team, countDead);
    }
    static HitData DidHitKind(const std::type_info& kind, glm::vec2 direction, glm::ivec2 startPosition, Team team,
                              bool countDead);

    /// start + direction x outOfDistanceRange, rounded half to even.
    static glm::ivec2 GetOutBoundDistance(glm::ivec2 startPosition, glm::vec2 direction);
    /// A Human's head circle when it has one, else its body; an Equipment's body; else null.
    static RaycastSystem::Collider* PreferHeadCollider(int entityID);
    static RaycastSystem::Collider* PreferBodyCollider(int entityID);
    /// World units to logic units, rounded half to even, then snapped by FixTarget.
    static glm::ivec2 RoundToGrid(glm::vec2 worldPosition);
    /// Each coordinate to a multiple of half a cell: the nearest, halves up, for v >= 0; towards zero below.
    static glm::ivec2 FixTarget(glm::ivec2 position);
};

} // namespace Logic::bulletLogics
