#pragma once
// The logic half of a unit: its numbers, circles and buffs, and the rules by which it takes a hit, a heal
// or a revival and dies. Kinds override a few of the virtual steps. A unit lives as long as its match;
// after death it keeps its place, its circles and a health of 0, and a heal or revival can bring it back.
//
// Damage dealt: multiplier (2 for a head shot, 1 for a body shot) x (damage + damageBuff - damageReduction),
// never below 0. Damage taken: scaled by the two percentages, rounded down, then taken whole by a shield
// when there is one, else from health. In a dry run nothing changes and the full damage is reported.
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Physics.h"
#include "battle/logic/Records.h"
#include "battle/logic/UnitKindBalance.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Logic {

class Bullet;
namespace BuffSystem {
class BuffContainer;
}

class Unit : public Entity {
public:
    /// Joins LogicSimulation::Instance's unit list.
    Unit(int entityID, std::string name);
    ~Unit() override;

    std::string UnitName; // the kind's key
    int X = 0;            // board cell
    int Y = 0;
    std::uint32_t Level = 0;
    Logic::UnitType UnitType = Logic::UnitType::Human;
    ::Team Team = ::Team::Player;
    std::uint32_t UnitID = 0; // army id of the kind
    Uuid UUID;                // the player's army item
    std::unique_ptr<BuffSystem::BuffContainer> BuffContainer;
    glm::ivec2 ShootPosition{0, 0};
    Logic::Stats Stats;
    std::vector<std::unique_ptr<RaycastSystem::Collider>> colliders;

    engine::Event<const HitResult&> OnGetHit;
    engine::Event<const HealData&, int> OnGetHeal;
    engine::Event<const HealData&, int> OnGetRevive;
    engine::Event<int> OnHealthChanged;
    engine::Event<int> OnShieldChanged;
    /// Every death, once: when a unit goes from alive to dead. A dry run never kills.
    static inline engine::Event<const HitResult&> OnUnitDied;

    Logic::BulletType additionalBulletTypes = Logic::BulletType::None;

    int Health() const { return Stats.health; }
    /// Clamped to 0..MaxHealth; raises OnHealthChanged.
    void Health(int value);
    int MaxHealth() const { return Stats.maxHealth; }
    int Damage() const { return Stats.damage; }
    int UltimateDamage() const { return Stats.ultimateDamage; }
    bool IsDead() const { return Stats.health <= 0; }
    ::Team OppositeTeam() const { return Team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }
    glm::ivec2 CenterPosition() const { return Position; }
    /// Ends the unit's subscriptions to the match.
    const engine::LifeToken& Life() const { return life; }

    /// Builds the circles and the muzzle point from the kind's entry, facing the other board. `kind` must
    /// outlive the unit.
    void Setup(const UnitKindBalance& kind, std::uint32_t unitID, Uuid uuid, int x, int y, std::uint32_t level,
               const UnitBalance& balance, ::Team team);
    /// Max health, health, damage and ultimate damage from a level's numbers.
    void SetBalance(const UnitBalance& balance);
    /// The first circle of that type, or null after an error line.
    RaycastSystem::Collider* GetCollider(RaycastSystem::ColliderType type) const;
    void AddBulletType(Logic::BulletType type) { additionalBulletTypes = additionalBulletTypes | type; }
    void RemoveBulletType(Logic::BulletType type) { additionalBulletTypes = additionalBulletTypes & ~type; }
    const UnitKindBalance* Kind() const { return kind; }
    /// The kind's own entry, or null when the unit was set up from another record type.
    template <typename B>
    const B* KindBalance() const {
        return dynamic_cast<const B*>(kind);
    }
    /// The match this unit plays in (that of the simulation that spawned it).
    IMatch& Match() const;

    void OnDestroy() override;
    virtual Logic::BulletType DefaultBulletType() const = 0;
    /// A fresh balance entry of the kind, with its defaults.
    virtual std::unique_ptr<UnitKindBalance> balanceTemplate() const = 0;
    virtual int HeadShotMulti() const { return 2; }
    virtual int BodyShotMulti() const { return 1; }
    virtual void OnSetup(std::uint32_t unitID, const UnitBalance& balance, ::Team team);
    virtual HitResult GetHit(HitRequest request);
    virtual HealResult GetHeal(HealData data);
    virtual HealResult GetRevive(HealData data);
    virtual DamageData GetDamage(const Unit& targetUnit, bool isHeadShot) const;
    virtual DamageData GetUltimateDamage(const Unit& targetUnit, bool isHeadShot) const;
    virtual std::shared_ptr<Bullet> MakeBullet();
    /// Adds the amount to the team's battery and shows the popup at the next turn change.
    virtual void DoPerfectShot(std::uint8_t batteryAmount);
    /// The step of a unit that has just died: logs, reports the death and answers the hit.
    virtual HitResult Die(const HitRequest& request);

protected:
    /// The record of a hit that leaves the unit dead.
    HitResult DeathResult(const HitRequest& request) const;

private:
    DamageData DamageWith(int amount, const Unit& target, bool isHeadShot) const;
    const UnitKindBalance* kind = nullptr;
    LogicSimulation* simulation = nullptr;
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace Logic
