/*
 * Turns an aim into hits, either along a ray or around a point, and answers aiming questions
 * without touching the units. The two shooting actions build damage and requests from the shooter,
 * let each target apply them through GetHit, append the results to the caller's list and finish
 * with DestroyBullet on each normal path. The DidHit family casts the same kind of ray but only
 * reports the first unit that qualifies. Apart from a cache and scratch lists nothing is kept
 * between calls; grid size, radius and range are read from GamePlayBalance each time.
 */
#include "battle/logic/BulletStrategies.h"

#include "battle/logic/Bullet.h"
#include "battle/logic/Directions.h"
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Match.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>

namespace Logic::bulletLogics {

using RaycastSystem::ColliderType;
using RaycastSystem::Physics;
using RaycastSystem::RaycastHit;
using RaycastSystem::ScratchHits;
using RaycastSystem::Tag;

namespace {
// Gives null when the circle's entity is not a Unit, so callers test the result.
Unit* UnitOf(const RaycastHit& hit) { return dynamic_cast<Unit*>(hit.collider->Entity); }

// Whether two types are the same. Comparing type_infos may compare their names, which a search that asks
// for every aim it tries can't afford, so each pair of type_infos (which live as long as the program) is
// compared once per thread and remembered.
bool SameType(const std::type_info& a, const std::type_info& b) {
    if (&a == &b) return true;
    struct Seen {
        const std::type_info* a = nullptr;
        const std::type_info* b = nullptr;
        bool same = false;
    };
    thread_local std::array<Seen, 64> seen;
    const auto key = reinterpret_cast<std::uintptr_t>(&a) ^ (reinterpret_cast<std::uintptr_t>(&b) >> 3);
    // The low four address bits are dropped because they vary little between aligned objects. Two
    // pairs may share a slot: the later one overwrites the earlier, which costs a new comparison
    // but never gives a wrong answer, since both addresses are checked below.
    Seen& slot = seen[(key >> 4) % seen.size()];
    // An unused slot holds null pointers, which match no real type, so it is filled on first use.
    if (slot.a != &a || slot.b != &b) slot = {&a, &b, a == b};
    return slot.same;
}
} // namespace

void BulletStrategies::DirectionBulletAction(glm::vec2 direction, Bullet& bullet, bool canHeadShot, bool isUltimate,
                                             std::vector<HitResult>& list) {
    ScratchHits hits;
    const Tag enemies[] = {bullet.ShooterUnit->OppositeTeam()};
    Physics::RaycastInto(*hits, bullet.LogicalStartPosition(), direction, enemies);
    for (const RaycastHit& hit : *hits) {
        HitResult r = BulletBehaviour(hit, bullet, canHeadShot, isUltimate);
        // Dead units and action circles cost no health and leave no entry in the list. With a
        // health of 2, a ray through a dead unit and then two live ones ends at the second live
        // one.
        if (!r.IsHit) continue;
        bullet.Health -= 1;
        list.push_back(std::move(r));
        if (bullet.Health <= 0) {
            // The result was moved into the list above, so its position is read from there and no
            // longer from r.
            const glm::ivec2 end = list.back().HitPosition;
            bullet.LogicalEndPosition(end);
            bullet.DestroyBullet("Out of Health", end);
            return;
        }
    }
    // A bullet that still has health after its last hit flies on out of range, like one that hit nothing.
    const glm::ivec2 end = GetOutBoundDistance(bullet.LogicalStartPosition(), direction);
    bullet.LogicalEndPosition(end);
    bullet.DestroyBullet("No Collider Found", end);
}

HitResult BulletStrategies::BulletBehaviour(const RaycastHit& hit, Bullet& bullet, bool canHeadShot, bool isUltimate) {
    Unit* target = UnitOf(hit);
    if (!target) throw std::logic_error("a ray hit a circle that belongs to no unit");
    // This comes before the circle's tags are looked at, so a dead unit neither stops the bullet
    // nor fires an action circle's callback.
    if (target->Health() <= 0) return {};
    const bool head = hit.collider->HasTag(ColliderType::Head);
    const bool body = hit.collider->HasTag(ColliderType::Body);
    if (head || body) {
        Unit& shooter = *bullet.ShooterUnit;
        // A head circle hit by a shot that can't head shot still does damage, but as a body hit,
        // both in the damage asked for here and in the HitType reported below.
        const bool headShot = head && canHeadShot;
        DamageData damage =
            isUltimate ? shooter.GetUltimateDamage(*target, headShot) : shooter.GetDamage(*target, headShot);
        IMatch& match = target->Match();
        // A straight shot's request names the target's own record as its shooter too, as peers expect.
        auto* targetData = match.GetUnitData(target->EntityID);
        HitRequest request(targetData, targetData, std::move(damage), hit.hitPoint, bullet.Type);
        HitResult result = target->GetHit(std::move(request));
        // Set after GetHit because the request carries the damage and not which circle was struck.
        result.HitType = headShot ? HitTypes::Head : HitTypes::Body;
        return result;
    }
    if (hit.collider->HasTag(ColliderType::Action)) hit.collider->OnEnter(bullet);
    return {};
}

void BulletStrategies::TargetBulletShootAction(Unit& unit, glm::ivec2 targetPosition, Bullet& bullet, bool isUltimate,
                                               float radiusMulti, int maxHitCount, std::vector<HitResult>& list) {
    const float radius = static_cast<float>(GamePlayBalance::Instance().explotionRadius) * radiusMulti;
    IMatch& match = unit.Match();
    // The shooter's record is looked up at the first hit: most aims of a search hit nothing.
    GameplaySystem::Data::UniversalUnitData* shooter = nullptr;
    // A flag of its own, as the lookup may give null: testing the pointer instead would repeat the
    // lookup for each further target.
    bool shooterFound = false;
    for (auto* pair : match.GetPlayerData(unit.OppositeTeam()).Deck()) {
        Unit* target = pair->LogicUnit;
        if (!target || target->Health() <= 0) continue;
        // Distance is measured to the unit's Position, not to its circles, so an area strike has
        // no head or body and asks for damage without a head shot.
        if (!WithinDistance(target->Position - targetPosition, radius, true)) continue;
        if (!shooterFound) {
            shooter = match.GetUnitData(unit.EntityID);
            shooterFound = true;
        }
        LogicSimulation::Log("Target Bullet Found Unit {0} And Hit It", target->EntityID);
        DamageData damage = isUltimate ? unit.GetUltimateDamage(*target, false) : unit.GetDamage(*target, false);
        list.push_back(target->GetHit(HitRequest(shooter, pair, std::move(damage), target->Position, bullet.Type)));
        // Counting down before the test is what makes 0 mean no limit: 0 becomes -1 and moves away
        // from 0, while 2 becomes 1, then 0, and stops after the second hit. Under a limit, deck
        // order decides who is hit, not nearness to the point.
        if (--maxHitCount == 0) break;
    }
    bullet.DestroyBullet("Reached Destenition", targetPosition);
}

BulletStrategies::HitData BulletStrategies::DidHit(glm::vec2 direction, glm::ivec2 start, Team team, bool countDead) {
    ScratchHits hits;
    const Tag wanted[] = {team};
    Physics::RaycastInto(*hits, start, direction, wanted);
    for (const RaycastHit& hit : *hits) {
        Unit* unit = UnitOf(hit);
        // A dead unit in front doesn't hide a live one behind it: the loop goes on to the next hit
        // unless countDead is set.
        if (unit && (countDead || unit->Health() > 0)) return {true, hit.hitPoint, unit};
    }
    return {false, {0, 0}, nullptr};
}

BulletStrategies::HitData BulletStrategies::DidHit(glm::vec2 direction, glm::ivec2 start, float distance, Team team,
                                                   bool countDead) {
    ScratchHits hits;
    const Tag wanted[] = {team};
    Physics::RaycastInto(*hits, start, direction, wanted);
    for (const RaycastHit& hit : *hits) {
        // The cast itself isn't given the distance, so hits beyond it are dropped here, measured
        // from the start to the point where the circle is met and not to the unit's centre.
        if (!WithinDistance(hit.hitPoint - start, distance, false)) continue;
        Unit* unit = UnitOf(hit);
        if (unit && (countDead || unit->Health() > 0)) return {true, hit.hitPoint, unit};
    }
    return {false, {0, 0}, nullptr};
}

BulletStrategies::HitData BulletStrategies::DidHit(glm::ivec2 start, glm::ivec2 end, Team team, bool countDead) {
    const glm::ivec2 v = end - start;
    // From (0, 0) to (300, 400) this gives the direction (0.6, 0.8) and a distance of 500. A unit
    // whose circle is first met exactly at the end point doesn't count.
    const glm::vec2 direction = Normalized({static_cast<float>(v.x), static_cast<float>(v.y)});
    const float distance = std::sqrt(static_cast<float>(SquaredLength(v)));
    return DidHit(direction, start, distance, team, countDead);
}

BulletStrategies::HitData BulletStrategies::DidHitKind(const std::type_info& kind, glm::vec2 direction,
                                                       glm::ivec2 start, Team team, bool countDead) {
    // Only circles of that kind's units are cast against: a dry run asks this for every aim it tries, and
    // most boards hold one such unit or none. A unit's circles are registered together, so its kind is
    // looked up once for them all.
    ScratchHits hits;
    const Tag wanted[] = {team};
    const Logic::Entity* last = nullptr;
    bool lastKept = false;
    Physics::RaycastIf(*hits, start, direction, 0.1f, [&](const RaycastSystem::Collider& collider) {
        if (!collider.Entity || !collider.HasTag(wanted)) return false;
        if (collider.Entity != last) {
            last = collider.Entity;
            // typeid gives the entity's real class, so a unit of a class derived from the kind is
            // left out. The cast is only paid for once the kind matches.
            const Unit* unit = SameType(typeid(*last), kind) ? dynamic_cast<const Unit*>(last) : nullptr;
            lastKept = unit && (countDead || unit->Health() > 0);
        }
        return lastKept;
    });
    // The filter has already checked team, kind and health, so the first hit is the answer without
    // a further loop.
    if (!hits->empty()) return {true, hits->front().hitPoint, UnitOf(hits->front())};
    // A dry run asks this thousands of times a frame; the reminder is for real shots.
    if (!LogicSimulation::DryRun() && GameDebug::HasTag(GameDebug::TODO))
        GameDebug::Log("TODO:AntiAir Logic", GameDebug::TODO);
    return {false, {0, 0}, nullptr};
}

glm::ivec2 BulletStrategies::GetOutBoundDistance(glm::ivec2 start, glm::vec2 direction) {
    const float range = static_cast<float>(GamePlayBalance::Instance().outOfDistanceRange);
    return start + RoundHalfEven(direction * range);
}

RaycastSystem::Collider* BulletStrategies::PreferHeadCollider(int entityID) {
    // Each step may come up empty: no simulation, no match, no record for the id, or a record
    // without a logic unit. All of them end in null, which the caller has to expect. The pointer
    // returned otherwise is still owned by the unit.
    IMatch* match = LogicSimulation::Instance ? LogicSimulation::Instance->Match() : nullptr;
    auto* pair = match ? match->GetUnitData(entityID) : nullptr;
    Unit* unit = pair ? pair->LogicUnit : nullptr;
    if (!unit) return nullptr;
    if (unit->UnitType == UnitType::Human) {
        for (const auto& collider : unit->colliders)
            if (collider->HasTag(ColliderType::Head)) return collider.get();
        return unit->GetCollider(ColliderType::Body);
    }
    if (unit->UnitType == UnitType::Equipment) return unit->GetCollider(ColliderType::Body);
    return nullptr;
}

RaycastSystem::Collider* BulletStrategies::PreferBodyCollider(int entityID) {
    IMatch* match = LogicSimulation::Instance ? LogicSimulation::Instance->Match() : nullptr;
    auto* pair = match ? match->GetUnitData(entityID) : nullptr;
    return pair && pair->LogicUnit ? pair->LogicUnit->GetCollider(ColliderType::Body) : nullptr;
}

glm::ivec2 BulletStrategies::RoundToGrid(glm::vec2 world) {
    const float l = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    // Rounding to whole logic units comes first, as FixTarget works on integers. With a grid size
    // of 100, a world x of 1.26 becomes 126 and then snaps to 150.
    return FixTarget(RoundHalfEven(world * l));
}

glm::ivec2 BulletStrategies::FixTarget(glm::ivec2 position) {
    const int half = GamePlayBalance::Instance().logicGridSize / 2;
    const auto snap = [half](int v) {
        const int r = v % half; // takes the sign of v
        // With a grid size of 100, half is 50: 74 leaves 24 and goes down to 50, 75 leaves 25 and
        // goes up to 100. For -74 the remainder is -24, below the threshold, so taking it away
        // gives -50.
        return r >= half / 2 ? v + half - r : v - r;
    };
    return {snap(position.x), snap(position.y)};
}

} // namespace Logic::bulletLogics
