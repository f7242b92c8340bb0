#pragma once
// What each unit kind's normal shot resolves, given its aim: the logic of the attack commands, which run
// it on every device and which the computer opponent runs in dry runs to score a shot. Angles are whole
// degrees, points logic units, units entity ids. Each returns the bullets in firing order with their hits.
//
// Straight shots stop a bullet at the first live enemy it hits; dead units and action circles neither
// stop nor count. Area strikes hit every live enemy within explotionRadius of the strike point once.
#include "battle/logic/Command.h"

#include <glm/vec2.hpp>
#include <memory>
#include <span>

namespace Logic {
class IMatch;
class Unit;
class Bullet;
} // namespace Logic

namespace Logic::Shots {

using CommandSystem::UnitExecuteResult;

/// One bullet from the muzzle; perfect when it lands a head hit.
UnitExecuteResult Gunner(IMatch& match, int shooterID, int degree);
/// One bullet from the tower's centre, body hits only; never perfect.
UnitExecuteResult ElectricTower(IMatch& match, int shooterID, int degree);
/// One bullet per angle from the centre; perfect when every bullet hit.
UnitExecuteResult Helicopter(IMatch& match, int shooterID, std::span<const int> directions);
/// BulletCount bullets along one line; perfect, worth units - 1, when they hit two or more units.
UnitExecuteResult MachineGunner(IMatch& match, int shooterID, int degree);
/// One bullet towards the selected unit's head (else body) circle; whoever stands in the way takes it.
UnitExecuteResult Sniper(IMatch& match, int shooterID, int selectedUnitID);
/// A bolt that hits every unit along its line, the shooter's own too; a live enemy trench stops it.
/// Perfect when it hits HitToPerfectShot units.
UnitExecuteResult TeslaTower(IMatch& match, int shooterID, int degree);

UnitExecuteResult Mortar(IMatch& match, int shooterID, glm::ivec2 position);
UnitExecuteResult RocketLauncher(IMatch& match, int shooterID, glm::ivec2 location);
/// Every unit hit also gets the dome's damage debuff.
UnitExecuteResult IronDome(IMatch& match, int shooterID, glm::ivec2 location);
/// Strikes the selected unit's centre, or the first live enemy met on the way there.
UnitExecuteResult Jet(IMatch& match, int shooterID, int selectedUnitID);
/// A live enemy trench on the aim line draws the strike; perfect, worth as many, when it destroys equipment.
UnitExecuteResult RPGMan(IMatch& match, int shooterID, glm::ivec2 position);
/// As the RPGMan; perfect when it hits more than one unit.
UnitExecuteResult Tank(IMatch& match, int shooterID, glm::ivec2 position);
/// One strike per point, each drawn by a trench on its own line, resolved in order.
UnitExecuteResult OverlordTank(IMatch& match, int shooterID, std::span<const glm::ivec2> positions);
/// Plants a bomb on the target; the dive itself does no damage.
UnitExecuteResult Diver(IMatch& match, int shooterID, int targetID);

// ---- The building blocks, which the ultimates fire too ----

/// A bullet fired from `start` along `direction`; it ends at the first live enemy it hurts, with the
/// shooter's damage (its ultimate damage when `isUltimate`), else at the out-of-range point.
std::shared_ptr<Bullet> Straight(Unit& shooter, glm::ivec2 start, glm::vec2 direction, bool canHeadShot,
                                 bool isUltimate = false);
/// An area strike at `point`: every live enemy within explotionRadius x radiusMulti, a hundred at most.
std::shared_ptr<Bullet> Strike(Unit& shooter, glm::ivec2 start, glm::ivec2 point, bool isUltimate = false,
                               float radiusMulti = 1);
/// Where a strike aimed from `start` at `aim` lands: a live enemy trench on that ray, before or beyond the
/// aim, draws it; else the aim.
glm::ivec2 TrenchStop(const Unit& shooter, glm::ivec2 start, glm::ivec2 aim);
/// A piercing bolt of normal damage from the shooter's centre, `halfWidth` thick: it hits every unit once
/// (not the shooter), friend or foe, and a live enemy trench ends it (any trench, with anyTrenchStops);
/// else it ends out of range.
std::shared_ptr<Bullet> Bolt(Unit& shooter, glm::vec2 direction, float halfWidth, bool anyTrenchStops);
/// The dome's damage debuff on every unit the bullet hit; nothing in a dry run.
void DebuffHits(const Bullet& bullet, Unit& dome);

/// What executing a shot adds to resolving it: when perfect, every hit is marked and the shooter earns
/// the battery.
void RewardPerfectShot(IMatch& match, UnitExecuteResult& result);

} // namespace Logic::Shots
