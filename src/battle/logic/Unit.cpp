/*
 * Takes a unit from setup through hits, heals and death. Setup places the circles and the muzzle
 * from the kind's entry and ends in OnSetup, where a kind adds its own steps. DamageWith works out
 * what a shot deals, that amount travels in a HitRequest, and the target's GetHit applies it and
 * hands over to Die when the hit ends a life. Changes to health and shield sit behind
 * LogicSimulation::DryRun checks, so the same calls can score a shot without touching either.
 */
#include "battle/logic/Unit.h"

#include "battle/logic/Buffs.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/ShieldBuff.h"
#include "foundation/GameDebug.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace Logic {

using RaycastSystem::Collider;
using RaycastSystem::ColliderType;

// The simulation is read from Instance once and kept, so the unit stays tied to it when Instance
// changes later. It may be null: the unit then joins no list and Match throws.
Unit::Unit(int entityID, std::string name) : Entity(entityID, std::move(name)), simulation(LogicSimulation::Instance) {
    if (simulation) simulation->AddUnit(this);
}

Unit::~Unit() {
    colliders.clear(); // each leaves the registry
    if (simulation) simulation->RemoveUnit(this);
}

// Disposes the circles but keeps the objects. The destructor calls RemoveUnit again afterwards, so
// that call must accept a unit that has already left the list.
void Unit::OnDestroy() {
    for (auto& collider : colliders)
        collider->Dispose();
    if (simulation) simulation->RemoveUnit(this);
}

IMatch& Unit::Match() const {
    if (!simulation || !simulation->Match()) throw std::logic_error("a unit outside a match");
    return *simulation->Match();
}

void Unit::Health(int value) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // The event below fires even when the value stays the same.
    Stats.health = std::clamp(value, 0, std::max(0, Stats.maxHealth));
    OnHealthChanged.Invoke(Stats.health);
}

// Position must be set beforehand, because the circles and the muzzle are computed from it.
// Circles are appended, so a second call would double them.
void Unit::Setup(const UnitKindBalance& kindBalance, std::uint32_t unitID, Uuid uuid, int x, int y, std::uint32_t level,
                 const UnitBalance& balance, ::Team team) {
    X = x;
    Y = y;
    Level = level;
    kind = &kindBalance;
    UnitName = kindBalance.Key;
    UUID = std::move(uuid);
    UnitID = unitID;
    Team = team;
    BuffContainer = std::make_unique<BuffSystem::BuffContainer>(*this);
    // Only x is mirrored: with Position.x 500 and an origin x of 40, the circle sits at 540 for a
    // facing of 1 and at 460 for -1.
    const int d = simulation ? simulation->FacingOf(team) : 1;
    for (const ColliderData& data : kindBalance.colliders) {
        const glm::vec2 centre(static_cast<float>(Position.x + data.origin.x * d),
                               static_cast<float>(Position.y + data.origin.y));
        auto collider =
            std::make_unique<Collider>(centre, data.range, this, std::vector<RaycastSystem::Tag>{data.type, team});
        collider->Setup();
        colliders.push_back(std::move(collider));
    }
    ShootPosition = {Position.x + kindBalance.ShootPos.x * d, Position.y + kindBalance.ShootPos.y};
    Stats = {};
    SetBalance(balance);
    UnitType = kindBalance.unitType;
    // Runs last, so a kind's override finds the circles, stats and buff container ready.
    OnSetup(unitID, balance, team);
}

void Unit::OnSetup(std::uint32_t, const UnitBalance&, ::Team) {}

void Unit::SetBalance(const UnitBalance& balance) {
    // The maximum goes first because Health clamps against it: going from 100 to 150 in the other
    // order would leave health at 100.
    Stats.maxHealth = balance.health;
    Health(balance.health);
    Stats.damage = balance.damage;
    Stats.ultimateDamage = balance.ultimateDamage;
}

// A missing type is logged as an error, so code that merely asks whether a circle exists walks the
// list itself, as Trench::OnSetup does.
Collider* Unit::GetCollider(ColliderType type) const {
    for (const auto& collider : colliders)
        if (collider->HasTag(type)) return collider.get();
    GameDebug::LogErrorFormat("No Collider Found Type of {0} In Unit {1} ID {2} UUID {4} UnitID {3}", GameDebug::Logic,
                              RaycastSystem::ColliderTypeName(type), Name, EntityID, UnitID, UUID.str());
    return nullptr;
}

DamageData Unit::DamageWith(int amount, const Unit& target, bool isHeadShot) const {
    const int multiplier = isHeadShot ? HeadShotMulti() : BodyShotMulti();
    // The multiplier covers the buffs too: damage 50, buff 10 and reduction 20 give 40 to the body
    // and 80 to the head. Without the floor at 0, a large reduction would make the hit negative
    // and GetHit would raise health.
    const int pure = std::max(0, multiplier * (amount + Stats.damageBuff - Stats.damageReduction));
    return {EntityID, target.EntityID, UnitType, isHeadShot ? HitTypes::Head : HitTypes::Body, pure, UUID, target.UUID};
}

DamageData Unit::GetDamage(const Unit& targetUnit, bool isHeadShot) const {
    return DamageWith(Stats.damage, targetUnit, isHeadShot);
}

DamageData Unit::GetUltimateDamage(const Unit& targetUnit, bool isHeadShot) const {
    return DamageWith(Stats.ultimateDamage, targetUnit, isHeadShot);
}

HitResult Unit::GetHit(HitRequest request) {
    float f = static_cast<float>(request.DamageData.PureDamage);
    if (Stats.damageTakenReductionPercent >= 1)
        f = (static_cast<float>(Stats.damageTakenReductionPercent) / 100.0f) * f;
    // A buff of 25 turns 50 into 62.5, which the floor below makes 62.
    if (Stats.damageTakenBuffPercent >= 1) f = f * (static_cast<float>(Stats.damageTakenBuffPercent) / 100.0f + 1.0f);
    int d = static_cast<int>(std::floor(f));
    int absorbed = 0;
    // Noted before health changes, so that Die runs only for the hit that takes the unit from
    // alive to dead.
    const bool wasAlive = !IsDead();
    if (!LogicSimulation::DryRun()) {
        if (Stats.shield >= 1) {
            const int before = Stats.shield;
            // A shield of 30 hit for 50 absorbs 30 and breaks; the other 20 do not reach health. A
            // hit equal to the shield breaks it as well.
            Stats.shield -= d;
            if (Stats.shield > 0) {
                absorbed = d;
            } else {
                absorbed = before;
                Stats.shield = 0;
                Unit* remover = request.ShooterUnit ? request.ShooterUnit->LogicUnit : nullptr;
                if (auto* shield = BuffContainer ? BuffContainer->HasBuff<SpellSystem::ShieldLogicBuff>() : nullptr)
                    BuffContainer->RemoveBuff(shield, remover);
            }
        } else {
            // Caps the reported damage at what was left: 50 against a health of 30 is recorded as
            // 30.
            d = std::min(d, Health());
            Health(Health() - d);
        }
    }
    // Must precede the death check, since DeathResult copies FinalDamage from the request.
    request.DamageData.SetFinalDamage(d);
    LogicSimulation::Log("Unit ID:{0} UnitID:{1} UUID: {5} Unit Name {3} {4} for an amount of {2}", EntityID, UnitID, f,
                         Name, HitTypeName(request.DamageData.HitType), UUID.str());
    if (Health() < 1) {
        // A unit already dead (a bomb going off on it) answers the same record but does not die again.
        if (wasAlive) return Die(request);
        return DeathResult(request);
    }
    HitResult result(true, request.HitPosition, request.TargetUnit, request.DamageData.HitType, request.DamageData, d,
                     Health(), request.BulletType, ShieldHitResult(absorbed > 0, absorbed));
    OnGetHit.Invoke(result);
    return result;
}

HitResult Unit::DeathResult(const HitRequest& request) const {
    return HitResult(true, request.HitPosition, request.TargetUnit, request.DamageData.HitType, request.DamageData,
                     request.DamageData.FinalDamage, Health(), request.BulletType, ShieldHitResult(false, 0));
}

// Overrides undo their own effects first and then call this. The count goes up before the event,
// so listeners read the new total. A killing hit raises OnUnitDied and not OnGetHit.
HitResult Unit::Die(const HitRequest& request) {
    LogicSimulation::Log("Unit ID:{0} UnitID:{1} Died", EntityID, UnitID);
    HitResult result = DeathResult(request);
    if (simulation) ++simulation->DeathCount;
    OnUnitDied.Invoke(result);
    return result;
}

// FinalHeal reports the full amount even when the clamp cuts it: a heal of 30 at 90 of 100 gives
// health 100 and FinalHeal 30. In a dry run the returned health is the unchanged one.
HealResult Unit::GetHeal(HealData data) {
    if (Health() <= 0 && data.CanResurrect) return GetRevive(data);
    data.FinalHeal = data.PureHeal;
    if (!LogicSimulation::DryRun()) {
        Health(Health() + data.FinalHeal);
        OnGetHeal.Invoke(data, Health());
        LogicSimulation::Log("Unit ID:{0} UUID: {2} Got heal for Amount of {1}", EntityID, data.FinalHeal, UUID.str());
    }
    return {data.FinalHeal, Health(), EntityID};
}

HealResult Unit::GetRevive(HealData data) {
    data.FinalHeal = data.PureHeal;
    if (!LogicSimulation::DryRun()) {
        Health(Health() + data.FinalHeal);
        LogicSimulation::Log("Unit ID:{0} Got Revive with Amount of {1}", EntityID, data.FinalHeal);
        OnGetRevive.Invoke(data, Health());
    }
    return {data.FinalHeal, Health(), EntityID};
}

std::shared_ptr<Bullet> Unit::MakeBullet() {
    auto bullet = LogicSimulation::DryRun() ? Bullet::Spare(this) : std::make_shared<Bullet>(this, glm::ivec2(0, 0));
    // Set on both paths, so a dry-run bullet carries the same flags as a real one, including those
    // added by buffs such as the ElectricTower's.
    bullet->SetType(DefaultBulletType() | additionalBulletTypes);
    return bullet;
}

// Credits this unit's own team, which for Trench::GetHit is the side being shot at.
void Unit::DoPerfectShot(std::uint8_t batteryAmount) {
    if (!LogicSimulation::Silent())
        LogicSimulation::Log("Unit ID:{0} UnitID:{1} Type {2} Did Perfectshot and Gained {3} Batteries", EntityID,
                             UnitID, UnitName, static_cast<int>(batteryAmount));
    auto& player = Match().GetPlayerData(Team);
    player.Battery(player.Battery() + batteryAmount);
    Match().ShowPerfectShot(*this);
}

} // namespace Logic
