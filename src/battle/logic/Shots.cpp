/*
 * Turns a unit's order into resolved bullets, with one function for each kind of shooter. Each
 * looks the shooter up by entity id, works out a direction or point, fires through Straight,
 * Strike or Bolt (Diver fills its bullet in by hand) and returns the bullets with a perfect-shot
 * value. A bullet is fully resolved inside Shoot, so its hittedUnits can be read as soon as the
 * helper returns, and later bullets of the same order meet the state earlier ones left.
 * RewardPerfectShot is a separate step that works on the finished result.
 */
#include "battle/logic/Shots.h"

#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Directions.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/UnitKinds.h"
#include "foundation/GamePlayBalance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Logic::Shots {

using bulletLogics::BulletStrategies;
using Bullets = CommandSystem::ShotBullets;

namespace {

// Throws for an unknown id and for a pair without a logic unit, so callers use the reference
// unchecked. Despite the name, Jet also looks up its target with it.
Unit& ShooterOf(IMatch& match, int id) {
    auto* pair = match.GetUnitData(id);
    if (!pair || !pair->LogicUnit) throw std::invalid_argument("no unit with entity id " + std::to_string(id));
    return *pair->LogicUnit;
}

// A unit that is not a T gets T's default-constructed balance instead of an error. The defaults
// are static because the result is a reference that must outlive the call.
template <typename T>
const typename T::Balance& ConstantsOf(const Unit& unit) {
    if (const auto* kind = dynamic_cast<const T*>(&unit)) return kind->Constants();
    static const typename T::Balance defaults;
    return defaults;
}

glm::vec2 DirectionTo(glm::ivec2 from, glm::ivec2 to) {
    const glm::ivec2 v = to - from;
    return Normalized({static_cast<float>(v.x), static_cast<float>(v.y)});
}

bool AnyHead(const Bullet& bullet) {
    return std::any_of(bullet.hittedUnits.begin(), bullet.hittedUnits.end(),
                       [](const HitResult& hit) { return hit.HitType == HitTypes::Head; });
}

} // namespace

// The actions run inside Shoot, so they capture only a pointer to what lives on the caller's stack and
// fit std::function's own storage: a dry run allocates no closure.
std::shared_ptr<Bullet> Straight(Unit& shooter, glm::ivec2 start, glm::vec2 direction, bool canHeadShot,
                                 bool isUltimate) {
    auto bullet = shooter.MakeBullet();
    struct Aim {
        glm::vec2 direction;
        bool head;
        bool ultimate;
    } aim{direction, canHeadShot, isUltimate};
    // The closure holds one pointer to aim, which is valid only while this function runs.
    bullet->ShootAction = [a = &aim](Bullet& b, std::vector<HitResult>& hits) {
        BulletStrategies::DirectionBulletAction(a->direction, b, a->head, a->ultimate, hits);
    };
    bullet->Shoot(start, &shooter, 1);
    // The bullet is returned and outlives aim, so the action must be dropped here; calling it
    // later would read a dead stack frame.
    bullet->ShootAction = nullptr;
    return bullet;
}

// Follows the same pattern as Straight but aims at a point instead of along a direction. It does
// not look for trenches itself: callers whose shells a trench can catch pass the point through
// TrenchStop first.
std::shared_ptr<Bullet> Strike(Unit& shooter, glm::ivec2 start, glm::ivec2 point, bool isUltimate, float radiusMulti) {
    auto bullet = shooter.MakeBullet();
    struct Aim {
        Unit* shooter;
        glm::ivec2 point;
        bool ultimate;
        float radius;
    } aim{&shooter, point, isUltimate, radiusMulti};
    bullet->ShootAction = [a = &aim](Bullet& b, std::vector<HitResult>& hits) {
        BulletStrategies::TargetBulletShootAction(*a->shooter, a->point, b, a->ultimate, a->radius, 100, hits);
    };
    bullet->Shoot(start, &shooter, 1);
    bullet->ShootAction = nullptr;
    return bullet;
}

// Gives the point a shell really lands on: the hit position when DidHit reports a trench of the
// opposing team on the line towards aim, otherwise aim unchanged.
glm::ivec2 TrenchStop(const Unit& shooter, glm::ivec2 start, glm::ivec2 aim) {
    const auto hit =
        BulletStrategies::DidHit<Logic::Trench>(DirectionTo(start, aim), start, shooter.OppositeTeam(), false);
    return hit.isHit ? hit.HitPosition : aim;
}

// Sends one piercing ray through the units in its way, nearest first, hitting each at most once,
// until a trench stops it or the hits run out. With anyTrenchStops a trench of either team stops
// it, even at zero health; without it, only an enemy trench that still has health does.
std::shared_ptr<Bullet> Bolt(Unit& shooter, glm::vec2 direction, float halfWidth, bool anyTrenchStops) {
    auto bolt = shooter.MakeBullet();
    struct Aim {
        Unit* shooter;
        glm::vec2 direction;
        float halfWidth;
        bool anyTrench;
    } aim{&shooter, direction, halfWidth, anyTrenchStops};
    bolt->ShootAction = [a = &aim](Bullet& b, std::vector<HitResult>& list) {
        // Borrowed from the pool, so a cast made while this list is being walked gets a different
        // buffer.
        RaycastSystem::ScratchHits hits;
        const glm::ivec2 start = b.LogicalStartPosition();
        RaycastSystem::Physics::RaycastInto(*hits, start, a->direction, a->halfWidth);
        for (const RaycastSystem::RaycastHit& hit : *hits) {
            // Null when the collider has no entity or one that is not a Unit. Such a hit still
            // goes to BulletBehaviour, but it can neither be a repeat nor stop the bolt.
            auto* unit = dynamic_cast<Unit*>(hit.collider->Entity);
            if (unit == a->shooter) continue;
            // A unit can own several circles, such as Body and Head, and the ray may cross more
            // than one. Only counted hits are in the list, so a unit whose nearer circle gave no
            // hit can still be hit through the next.
            if (unit && std::any_of(list.begin(), list.end(),
                                    [unit](const HitResult& h) { return h.DamageData.TargetID == unit->EntityID; }))
                continue;
            // Decided before the hit: a trench this bolt destroys still stops it.
            const bool stops = dynamic_cast<Logic::Trench*>(unit) &&
                               (a->anyTrench || (unit->Team != a->shooter->Team && unit->Health() > 0));
            HitResult r = BulletStrategies::BulletBehaviour(hit, b, false, false);
            if (r.IsHit) list.push_back(std::move(r));
            // Comes after the push, so the trench that stops the bolt keeps its own hit record.
            if (stops) {
                b.DestroyBullet("Tesla Hitted Trench", hit.hitPoint);
                return;
            }
        }
        const float range = static_cast<float>(GamePlayBalance::Instance().outOfDistanceRange);
        // Reached only when no trench stopped the bolt. floor rounds towards minus infinity,
        // unlike a plain cast: an offset of 2.4 becomes 2, but -2.4 becomes -3.
        const glm::ivec2 end = start + glm::ivec2(static_cast<int>(std::floor(a->direction.x * range)),
                                                  static_cast<int>(std::floor(a->direction.y * range)));
        b.DestroyBullet("Out of Distance", end);
    };
    bolt->Shoot(shooter.Position, &shooter, 1);
    bolt->ShootAction = nullptr;
    return bolt;
}

void DebuffHits(const Bullet& bullet, Unit& dome) {
    // A dry run must leave no lasting effect on units, so the debuff is skipped.
    if (LogicSimulation::DryRun()) return;
    // Adds one new debuff for each hit record, not for each unit. Records without a unit, such as
    // a struck empty cell, are passed over.
    for (const HitResult& hit : bullet.hittedUnits)
        if (hit.HittedUnit && hit.HittedUnit->LogicUnit)
            hit.HittedUnit->LogicUnit->BuffContainer->AddBuff(std::make_shared<Logic::IronDome::DamageDeBuff>(), &dome);
}

UnitExecuteResult Gunner(IMatch& match, int shooterID, int degree) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Straight(shooter, shooter.ShootPosition, DegreeDirection(degree), true)};
    // Read before the return statement moves bullets away; the other shooters that inspect their
    // bullets keep the same order.
    const bool perfect = AnyHead(*bullets[0]);
    return {shooterID, std::move(bullets), perfect ? 1 : 0};
}

UnitExecuteResult ElectricTower(IMatch& match, int shooterID, int degree) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Straight(shooter, shooter.Position, DegreeDirection(degree), false)};
    return {shooterID, std::move(bullets), 0};
}

UnitExecuteResult Helicopter(IMatch& match, int shooterID, std::span<const int> directions) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets;
    bullets.reserve(directions.size());
    // One bullet without a hit settles it: with three directions and hits on two of them, the shot
    // is not perfect.
    bool everyHit = true;
    for (int degree : directions) {
        bullets.push_back(Straight(shooter, shooter.Position, DegreeDirection(degree), false));
        everyHit = everyHit && !bullets.back()->hittedUnits.empty();
    }
    // A shot of no bullets is no perfect shot.
    return {shooterID, std::move(bullets), everyHit && !directions.empty()};
}

// Fires count bullets along one line, one after the other, and rates the burst by how many
// different units it hit in total.
UnitExecuteResult MachineGunner(IMatch& match, int shooterID, int degree) {
    Unit& shooter = ShooterOf(match, shooterID);
    const int count = ConstantsOf<Logic::MachineGunner>(shooter).BulletCount;
    const glm::vec2 direction = DegreeDirection(degree);
    Bullets bullets;
    // A negative count cast to size_t would become a huge reservation; clamped to zero it reserves
    // nothing, and the loop below does not run.
    bullets.reserve(static_cast<std::size_t>(std::max(0, count)));
    // Left uninitialised on purpose of use: only the first distinctCount entries are ever read. Up
    // to sixteen ids need no allocation, and the seventeenth goes to moreDistinct.
    int distinct[16];
    int distinctCount = 0;
    std::vector<int> moreDistinct; // only past sixteen different units
    for (int i = 0; i < count; ++i) {
        bullets.push_back(Straight(shooter, shooter.ShootPosition, direction, false));
        for (const HitResult& hit : bullets.back()->hittedUnits) {
            const int id = hit.DamageData.TargetID;
            const bool seen = std::find(distinct, distinct + distinctCount, id) != distinct + distinctCount ||
                              std::find(moreDistinct.begin(), moreDistinct.end(), id) != moreDistinct.end();
            if (seen) continue;
            if (distinctCount < 16)
                distinct[distinctCount++] = id;
            else
                moreDistinct.push_back(id);
        }
    }
    const int units = distinctCount + static_cast<int>(moreDistinct.size());
    // The first unit earns nothing extra: three different units give 2 and one gives 0. A burst
    // that hits nobody gives -1.
    return {shooterID, std::move(bullets), units - 1};
}

UnitExecuteResult Sniper(IMatch& match, int shooterID, int selectedUnitID) {
    Unit& shooter = ShooterOf(match, shooterID);
    // Stays zero when no collider is found for the selected unit. Physics::Ray::Cross rejects
    // every circle for a zero direction, so a ray cast with it hits nothing.
    glm::vec2 direction{0, 0};
    if (const auto* aim = BulletStrategies::PreferHeadCollider(selectedUnitID)) {
        const glm::vec2 start(static_cast<float>(shooter.ShootPosition.x), static_cast<float>(shooter.ShootPosition.y));
        // Measured from ShootPosition, the same point Straight starts from; with two different
        // points the line would not pass through the chosen circle's centre.
        direction = Normalized(aim->Position - start);
    }
    Bullets bullets{Straight(shooter, shooter.ShootPosition, direction, true)};
    return {shooterID, std::move(bullets), 0};
}

UnitExecuteResult TeslaTower(IMatch& match, int shooterID, int degree) {
    Unit& shooter = ShooterOf(match, shooterID);
    const auto& constants = ConstantsOf<Logic::TeslaTower>(shooter);
    // The balance threshold serves as the ray's radius, so a circle is crossed when its centre
    // lies within its own Radius plus this threshold of the line.
    auto bolt =
        Bolt(shooter, DegreeDirection(degree), static_cast<float>(constants.BulletLogicalDistanceThreshold), false);
    const int hitUnits = static_cast<int>(bolt->hittedUnits.size()); // each unit is listed once
    const bool perfect = hitUnits >= constants.HitToPerfectShot;
    Bullets bullets{std::move(bolt)};
    return {shooterID, std::move(bullets), perfect};
}

UnitExecuteResult Mortar(IMatch& match, int shooterID, glm::ivec2 position) {
    Unit& shooter = ShooterOf(match, shooterID);
    // The chosen point is struck directly, with no TrenchStop, so a trench on the way does not
    // move the aim.
    Bullets bullets{Strike(shooter, shooter.Position, position)};
    return {shooterID, std::move(bullets), 0};
}

UnitExecuteResult RocketLauncher(IMatch& match, int shooterID, glm::ivec2 location) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Strike(shooter, shooter.Position, location)};
    return {shooterID, std::move(bullets), false};
}

UnitExecuteResult IronDome(IMatch& match, int shooterID, glm::ivec2 location) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Strike(shooter, shooter.Position, location)};
    // Needs the resolved strike, since the units to debuff are read from its hits.
    DebuffHits(*bullets[0], shooter);
    return {shooterID, std::move(bullets), 0};
}

UnitExecuteResult Jet(IMatch& match, int shooterID, int selectedUnitID) {
    Unit& shooter = ShooterOf(match, shooterID);
    // An unknown target id throws here, before any bullet is made.
    const glm::ivec2 end = ShooterOf(match, selectedUnitID).CenterPosition();
    const glm::ivec2 start = shooter.ShootPosition;
    const auto hit = BulletStrategies::DidHit(start, end, shooter.OppositeTeam(), false);
    // Strikes the position DidHit reports on the way to the target's centre, or the centre itself
    // when nothing is hit.
    Bullets bullets{Strike(shooter, start, hit.isHit ? hit.HitPosition : end)};
    return {shooterID, std::move(bullets), 0};
}

UnitExecuteResult RPGMan(IMatch& match, int shooterID, glm::ivec2 position) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Strike(shooter, shooter.Position, TrenchStop(shooter, shooter.Position, position))};
    // Counts what the strike left dead, so it has to follow Strike. Only equipment scores: two
    // dead equipment units and one dead human give 2.
    int destroyed = 0;
    for (const HitResult& hit : bullets[0]->hittedUnits) {
        const Unit* unit = hit.HittedUnit ? hit.HittedUnit->LogicUnit : nullptr;
        if (unit && unit->UnitType == UnitType::Equipment && unit->IsDead()) ++destroyed;
    }
    return {shooterID, std::move(bullets), destroyed};
}

UnitExecuteResult Tank(IMatch& match, int shooterID, glm::ivec2 position) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets{Strike(shooter, shooter.Position, TrenchStop(shooter, shooter.Position, position))};
    // Counts hit records, so two are enough for a perfect shot and one is not.
    const bool perfect = bullets[0]->hittedUnits.size() > 1;
    return {shooterID, std::move(bullets), perfect};
}

UnitExecuteResult OverlordTank(IMatch& match, int shooterID, std::span<const glm::ivec2> positions) {
    Unit& shooter = ShooterOf(match, shooterID);
    Bullets bullets;
    bullets.reserve(positions.size());
    // The trench test for each shell runs after the shells before it have landed, so the order of
    // positions can change the outcome.
    for (glm::ivec2 position : positions)
        bullets.push_back(Strike(shooter, shooter.Position, TrenchStop(shooter, shooter.Position, position)));
    return {shooterID, std::move(bullets), 0};
}

// Fires nothing: the bullet is filled in by hand as a record from diver to target, and the effect
// is left to the buff added below.
UnitExecuteResult Diver(IMatch& match, int shooterID, int targetID) {
    Unit& diver = ShooterOf(match, shooterID);
    // Looked up by hand instead of through ShooterOf because the hit record needs the pair itself
    // as well as its logic unit.
    auto* targetPair = match.GetUnitData(targetID);
    if (!targetPair || !targetPair->LogicUnit)
        throw std::invalid_argument("no unit with entity id " + std::to_string(targetID));
    Unit& target = *targetPair->LogicUnit;
    auto bullet = diver.MakeBullet();
    bullet->LogicalEndPosition(target.CenterPosition());
    bullet->LogicalStartPosition(diver.CenterPosition());
    // Reports no damage and the target's current health. The DamageData is a default one with
    // TargetID 0, so the target has to be read from HittedUnit.
    bullet->hittedUnits.emplace_back(true, target.CenterPosition(), targetPair, HitTypes::Body, DamageData(), 0,
                                     target.Health(), bullet->Type, ShieldHitResult());
    if (!LogicSimulation::DryRun())
        target.BuffContainer->AddBuff(std::make_shared<Logic::Diver::DiverBombBuff>(), &diver);
    Bullets bullets{std::move(bullet)};
    return {shooterID, std::move(bullets), 0};
}

// Runs on a finished result, and does nothing unless it is perfect. Every hit of every bullet is
// marked, whichever of them earned the reward, while DoPerfectShot is called once with the whole
// count.
void RewardPerfectShot(IMatch& match, UnitExecuteResult& result) {
    if (!result.IsPerfectShot) return;
    for (auto& bullet : result.Bullets)
        for (HitResult& hit : bullet->hittedUnits)
            hit.SetPerfectShot(true);
    ShooterOf(match, result.ShooterID).DoPerfectShot(result.PerfectShotCount);
}

} // namespace Logic::Shots
