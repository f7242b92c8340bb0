#pragma once
// The fifteen unit kinds, each named like its balance entry's Key so that a factory can make it by name.
// Each fixes its default bullet type and the defaults of its own balance record; a few change the rules:
// the two towers hand auras to their own team's neighbours once the match is set up, the IronDome's shots
// weaken their targets, the Diver plants a delayed bomb, the RPGMan hits equipment twice as hard, and the
// Trench turns damage taken into battery. Delays are seconds; distances logic units unless said.
#include "battle/logic/Buffs.h"
#include "battle/logic/Unit.h"
#include "engine/assets/AssetRef.h"

#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace Logic {

/// A kind with its record type: the entry a fresh balance gets, and the constants its units read back.
template <typename Self, typename TBalance, BulletType DefaultType>
class KindOf : public Unit {
public:
    using Unit::Unit;
    using Balance = TBalance;
    BulletType DefaultBulletType() const override { return DefaultType; }
    std::unique_ptr<UnitKindBalance> balanceTemplate() const override { return std::make_unique<TBalance>(); }
    /// The unit's own entry, or the defaults when it was set up from a plain record.
    const TBalance& Constants() const {
        if (const auto* own = KindBalance<TBalance>()) return *own;
        static const TBalance defaults;
        return defaults;
    }
};

struct DiverBalance : UnitKindBalance {
    DiverBalance() : UnitKindBalance("Diver") {}
    int TurnsToExplode = 4;
    int UltimateCount = 3;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Diver : public KindOf<Diver, DiverBalance, BulletType::Ground> {
public:
    using KindOf::KindOf;
    /// Planted by a dive; after TurnsToExplode turn changes it hits its unit with the diver's body damage.
    class DiverBombBuff : public BuffSystem::Buff {
    public:
        int turn = 0;
        bool IsRefreshable() const override { return false; }
        void OnAdd(Unit* bufferUnit, Unit* buffedUnit) override;
        void OnTurn(const TurnData& turnData) override;
        void OnRemove(Unit*) override {}
        void OnRefersh() override {}
    };
};

struct ElectricTowerBalance : UnitKindBalance {
    ElectricTowerBalance() : UnitKindBalance("ElectricTower") {}
    int BulletSpeed = 20;
    int HitCountToPerfectShot = 3;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class ElectricTower : public KindOf<ElectricTower, ElectricTowerBalance, BulletType::Electric> {
public:
    using KindOf::KindOf;
    /// Extra damage and electric bullets for a neighbour.
    class DamageBuff : public BuffSystem::Buff {
    public:
        explicit DamageBuff(int amount) : additionalDamage(amount) {}
        int additionalDamage;
        bool IsRefreshable() const override { return true; }
        void OnAdd(Unit* bufferUnit, Unit* buffedUnit) override;
        void OnTurn(const TurnData&) override {}
        void OnRemove(Unit* remover) override;
        void OnRefersh() override {}
    };
    /// Neighbours handed each buff, in the order handed; kept when they die.
    std::vector<std::pair<Unit*, std::shared_ptr<DamageBuff>>> buffs;

    void OnSetup(std::uint32_t unitID, const UnitBalance& balance, ::Team team) override;
    HitResult Die(const HitRequest& request) override;
    void AddBuffs();
};

struct GunnerBalance : UnitKindBalance {
    GunnerBalance() : UnitKindBalance("Gunner") {}
    int UltimateBulletCount = 3;
    float AnimationShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Gunner : public KindOf<Gunner, GunnerBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct HelicopterBalance : UnitKindBalance {
    HelicopterBalance() : UnitKindBalance("Helicopter") {}
    engine::AssetRef Explosion;
    float UltimateRadiusMult = 0;
    float VisualShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Helicopter : public KindOf<Helicopter, HelicopterBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct IronDomeBalance : UnitKindBalance {
    IronDomeBalance() : UnitKindBalance("IronDome") {}
    engine::AssetRef Explosion;
    int ShieldReductionPercentage = 50;
    int DamageDebuffTurns = 4;
    int UltimateBulletCount = 2;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class IronDome : public KindOf<IronDome, IronDomeBalance, BulletType::Ground> {
public:
    using KindOf::KindOf;
    /// A neighbour takes only ShieldReductionPercentage percent of the damage it is dealt.
    class ShieldBuff : public BuffSystem::Buff {
    public:
        bool IsRefreshable() const override { return true; }
        void OnAdd(Unit* bufferUnit, Unit* buffedUnit) override;
        void OnTurn(const TurnData&) override {}
        void OnRemove(Unit* remover) override;
        void OnRefersh() override {}
    };
    /// On a unit the dome's shots hit: its damage is lowered by the dome's body damage, for
    /// DamageDebuffTurns turn changes; a second one restarts the count and keeps the first amount.
    class DamageDeBuff : public BuffSystem::Buff {
    public:
        int damageDebuffNumber = 0;
        int turn = 0;
        bool IsRefreshable() const override { return true; }
        void OnAdd(Unit* bufferUnit, Unit* buffedUnit) override;
        void OnTurn(const TurnData& turnData) override;
        void OnRemove(Unit* remover) override;
        void OnRefersh() override;
    };
    std::vector<std::pair<Unit*, std::shared_ptr<ShieldBuff>>> buffs;

    void OnSetup(std::uint32_t unitID, const UnitBalance& balance, ::Team team) override;
    HitResult Die(const HitRequest& request) override;
    void AddBuffs();
};

struct JetBalance : UnitKindBalance {
    JetBalance() : UnitKindBalance("Jet") {}
    engine::AssetRef Explosion;
    float UltimateExplosionRadius = 0;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Jet : public KindOf<Jet, JetBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct MachineGunnerBalance : UnitKindBalance {
    MachineGunnerBalance() : UnitKindBalance("MachineGunner") {}
    int BulletCount = 5;
    int UltimateBulletCount = 10;
    float IdleToShootAnimationDelay = 0;
    float VisualShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class MachineGunner : public KindOf<MachineGunner, MachineGunnerBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct MortarBalance : UnitKindBalance {
    MortarBalance() : UnitKindBalance("Mortar") {}
    engine::AssetRef Explosion;
    float UltimateExplosionRadius = 0;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Mortar : public KindOf<Mortar, MortarBalance, BulletType::Air> {
    using KindOf::KindOf;
};

struct OverlordTankBalance : UnitKindBalance {
    OverlordTankBalance() : UnitKindBalance("OverlordTank") {}
    engine::AssetRef Explosion;
    int UltimateExplosionRadius = 2;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class OverlordTank : public KindOf<OverlordTank, OverlordTankBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct RocketLauncherBalance : UnitKindBalance {
    RocketLauncherBalance() : UnitKindBalance("RocketLauncher") {}
    engine::AssetRef Explosion;
    float UltimateRadiusMult = 0;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class RocketLauncher : public KindOf<RocketLauncher, RocketLauncherBalance, BulletType::Air> {
    using KindOf::KindOf;
};

struct RPGManBalance : UnitKindBalance {
    RPGManBalance() : UnitKindBalance("RPGMan") {}
    engine::AssetRef Explosion;
    int UltimateBulletCount = 2;
    float UltimateExplosionRadius = 0;
    float AnimationShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class RPGMan : public KindOf<RPGMan, RPGManBalance, BulletType::Ground> {
public:
    using KindOf::KindOf;
    /// Twice the pure damage against equipment.
    DamageData GetDamage(const Unit& targetUnit, bool isHeadShot) const override;
};

struct SniperBalance : UnitKindBalance {
    SniperBalance() : UnitKindBalance("Sniper") {}
    int UltimateBulletCount = 0;
    float VisualShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Sniper : public KindOf<Sniper, SniperBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct TankBalance : UnitKindBalance {
    TankBalance() : UnitKindBalance("Tank") {}
    engine::AssetRef Explosion;
    int UltimateShotRadiusMult = 2;
    float VisualShootDelay = 2;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class Tank : public KindOf<Tank, TankBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct TeslaTowerBalance : UnitKindBalance {
    TeslaTowerBalance() : UnitKindBalance("TeslaTower") {}
    engine::AssetRef BlueElectricity, RedElectricity, RedBullet, BlueBullet;
    int BulletSpeed = 16; // world units a second
    int HitToPerfectShot = 0;
    float BulletVisualDistanceThreshold = 0; // world units
    int BulletLogicalDistanceThreshold = 0;  // half-width of the bolt
    float VisualShootDelay = 0;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
class TeslaTower : public KindOf<TeslaTower, TeslaTowerBalance, BulletType::Ground> {
    using KindOf::KindOf;
};

struct TrenchBalance : UnitKindBalance {
    TrenchBalance() : UnitKindBalance("Trench") {}
};
class Trench : public KindOf<Trench, TrenchBalance, BulletType::None> {
public:
    using KindOf::KindOf;
    int overallDamage = 0; // pure damage taken since the last reset

    void OnSetup(std::uint32_t unitID, const UnitBalance& balance, ::Team team) override;
    /// Every half of its max health taken is a perfect shot worth one battery.
    HitResult GetHit(HitRequest request) override;
};

/// Makes a unit kind by its class name, or null for a name that is no kind.
using UnitMaker = std::unique_ptr<Unit> (*)(int entityID, std::string name);
UnitMaker FindUnitKind(std::string_view className);
/// A fresh balance entry of a kind by its class name, or null.
std::unique_ptr<UnitKindBalance> MakeKindBalance(std::string_view className);
/// The class names of the fifteen kinds, in name order.
std::span<const std::string_view> UnitKindNames();
/// The class name of the unit's kind ("Gunner"), also before it is set up; empty for a unit of no kind.
std::string_view KindNameOf(const Unit& unit);

} // namespace Logic
