/*
 * Fills the kinds' tuning records, holds the combat rules in which some kinds differ from the base
 * unit, and looks kinds up by name. ElectricTower and IronDome buff their neighbours once the
 * match reports its setup done, and keep each unit with its buff so that Die can take the buffs
 * back. Those buffs work by adding to counters in the target's Stats, which Unit's damage code
 * reads, so whatever OnAdd puts in, OnRemove has to take out in the same amount. The name lookups
 * all walk one table, which ties a name to its unit maker, its balance maker and its type test.
 */
#include "battle/logic/UnitKinds.h"

#include "battle/logic/MatchData.h"
#include "engine/assets/LoadContext.h"
#include "foundation/GameDebug.h"

#include <array>
#include <nlohmann/json.hpp>

namespace Logic {

namespace {
// Passes the field's present value as the fallback, so the defaults set in the record's type stand
// for whatever the data leaves out.
template <typename T>
void Read(const nlohmann::json& data, engine::LoadContext& ctx, const char* field, T& value) {
    value = ctx.Get<T>(data, field, value);
}
/// A count or speed that the ultimate or its playback divides by or loops over: below 1 (or not above 0) it
/// would send nothing or never arrive, so the entry is refused.
template <typename T>
void ReadPositive(const nlohmann::json& data, engine::LoadContext& ctx, const char* field, T& value) {
    Read(data, ctx, field, value);
    // The negated comparison also refuses a NaN, which a test for value <= 0 would let through.
    // The value stays stored; the error alone marks the entry as bad.
    if (!(value > 0)) ctx.Error(field, "must be above 0");
}
} // namespace

// The base call reads the key, type, muzzle and circles, so an override that left it out would
// lose them. The other Load methods here follow the same pattern.
void DiverBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "TurnsToExplode", TurnsToExplode);
    ReadPositive(d, c, "UltimateCount", UltimateCount);
}
void ElectricTowerBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "BulletSpeed", BulletSpeed);
    Read(d, c, "HitCountToPerfectShot", HitCountToPerfectShot);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void GunnerBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    ReadPositive(d, c, "UltimateBulletCount", UltimateBulletCount);
    Read(d, c, "AnimationShootDelay", AnimationShootDelay);
}
void HelicopterBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateRadiusMult", UltimateRadiusMult);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void IronDomeBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "ShieldReductionPercentage", ShieldReductionPercentage);
    Read(d, c, "DamageDebuffTurns", DamageDebuffTurns);
    ReadPositive(d, c, "UltimateBulletCount", UltimateBulletCount);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void JetBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateExplosionRadius", UltimateExplosionRadius);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void MachineGunnerBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "BulletCount", BulletCount);
    ReadPositive(d, c, "UltimateBulletCount", UltimateBulletCount);
    Read(d, c, "IdleToShootAnimationDelay", IdleToShootAnimationDelay);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void MortarBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateExplosionRadius", UltimateExplosionRadius);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void OverlordTankBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateExplosionRadius", UltimateExplosionRadius);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void RocketLauncherBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateRadiusMult", UltimateRadiusMult);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void RPGManBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    ReadPositive(d, c, "UltimateBulletCount", UltimateBulletCount);
    Read(d, c, "UltimateExplosionRadius", UltimateExplosionRadius);
    Read(d, c, "AnimationShootDelay", AnimationShootDelay);
}
void SniperBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    ReadPositive(d, c, "UltimateBulletCount", UltimateBulletCount);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void TankBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "Explosion", Explosion);
    Read(d, c, "UltimateShotRadiusMult", UltimateShotRadiusMult);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}
void TeslaTowerBalance::Load(const nlohmann::json& d, engine::LoadContext& c) {
    UnitKindBalance::Load(d, c);
    Read(d, c, "BlueElectricity", BlueElectricity);
    Read(d, c, "RedElectricity", RedElectricity);
    Read(d, c, "RedBullet", RedBullet);
    Read(d, c, "BlueBullet", BlueBullet);
    ReadPositive(d, c, "BulletSpeed", BulletSpeed);
    Read(d, c, "HitToPerfectShot", HitToPerfectShot);
    Read(d, c, "BulletVisualDistanceThreshold", BulletVisualDistanceThreshold);
    Read(d, c, "BulletLogicalDistanceThreshold", BulletLogicalDistanceThreshold);
    Read(d, c, "VisualShootDelay", VisualShootDelay);
}

// The fuse length comes from the diver that planted the bomb; any other kind of unit as the source
// gets the default record's value.
void Diver::DiverBombBuff::OnAdd(Unit* bufferUnit, Unit*) {
    const auto* diver = dynamic_cast<const Diver*>(bufferUnit);
    turn = diver ? diver->Constants().TurnsToExplode : DiverBalance().TurnsToExplode;
}

void Diver::DiverBombBuff::OnTurn(const TurnData&) {
    // Goes off on the call that brings the counter to exactly 0: a start of 2 lets the first call
    // pass and explodes on the second.
    if (--turn != 0) return;
    IMatch& match = BuffedUnit->Match();
    // Worked out when the bomb goes off, not when it is planted, so buffs and debuffs on the diver
    // at that moment count. It is a body hit, without the head multiplier.
    DamageData damage = BufferUnit->GetDamage(*BuffedUnit, false);
    HitRequest request(match.GetUnitData(BufferUnit->EntityID), match.GetUnitData(BuffedUnit->EntityID),
                       std::move(damage), BuffedUnit->Position, BulletType::Ground);
    BuffedUnit->GetHit(std::move(request));
    // Kept as the last step, so no member is read after the container has let go of this buff.
    BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
}

// Raises a counter that Unit::DamageWith adds before multiplying, so a head shot doubles the bonus
// as well. The Electric flag reaches the unit's bullets through MakeBullet.
void ElectricTower::DamageBuff::OnAdd(Unit*, Unit* buffedUnit) {
    buffedUnit->Stats.damageBuff += additionalDamage;
    buffedUnit->AddBulletType(BulletType::Electric);
}

void ElectricTower::DamageBuff::OnRemove(Unit*) {
    // additionalDamage belongs to the buff itself, so the amount taken back equals the amount
    // given even if the tower's damage has changed since.
    BuffedUnit->Stats.damageBuff -= additionalDamage;
    BuffedUnit->RemoveBulletType(BulletType::Electric);
}

void ElectricTower::OnSetup(std::uint32_t, const UnitBalance&, ::Team) {
    // The neighbours may not exist yet while this tower is being set up, so the buffs wait for the
    // whole setup to finish. The subscription ends with the unit's life token.
    Match().OnSetupDone().Subscribe(Life(), [this] { AddBuffs(); });
}

void ElectricTower::AddBuffs() {
    // The tower's own level's damage, from the record found by its level. On our server a level list starts
    // at level 0, so that is also the record at position Level; on one whose lists start at level 1 the
    // position would name the next level's record, or none past the end.
    const auto damage = static_cast<std::uint32_t>(std::max(0, Stats.damage));
    for (auto* pair : Match().GetAroundData(X, Y, Team, FullAroundData)) {
        Unit* unit = pair->LogicUnit;
        // These three kinds get no damage bonus from a tower.
        if (dynamic_cast<Diver*>(unit) || dynamic_cast<TeslaTower*>(unit) || dynamic_cast<Trench*>(unit)) continue;
        const bool quarter = dynamic_cast<MachineGunner*>(unit) != nullptr;
        // Shifts divide and round down: a tower damage of 45 gives a MachineGunner 11 and other
        // units 22. The clamp to 0 above keeps a negative damage from becoming a huge unsigned
        // number.
        auto buff = std::make_shared<DamageBuff>(static_cast<int>(quarter ? damage >> 2 : damage >> 1));
        unit->BuffContainer->AddBuff(buff, this);
        // Holds a plain pointer to the neighbour, which relies on units living as long as their
        // match, dead ones included.
        buffs.emplace_back(unit, std::move(buff));
    }
}

HitResult ElectricTower::Die(const HitRequest& request) {
    // The bonuses go before Unit::Die raises OnUnitDied, so listeners to the death already see the
    // neighbours without them.
    for (auto& [unit, buff] : buffs)
        unit->BuffContainer->RemoveBuff(buff.get(), this);
    return Unit::Die(request);
}

void IronDome::ShieldBuff::OnAdd(Unit* bufferUnit, Unit* buffedUnit) {
    const auto* dome = dynamic_cast<const IronDome*>(bufferUnit);
    buffedUnit->Stats.damageTakenReductionPercent +=
        dome ? dome->Constants().ShieldReductionPercentage : IronDomeBalance().ShieldReductionPercentage;
}

// The percentage is read from the dome again rather than remembered, so the dome's constants must
// not change while the buff is on, or the counter would not return to its earlier value.
void IronDome::ShieldBuff::OnRemove(Unit*) {
    const auto* dome = dynamic_cast<const IronDome*>(BufferUnit);
    BuffedUnit->Stats.damageTakenReductionPercent -=
        dome ? dome->Constants().ShieldReductionPercentage : IronDomeBalance().ShieldReductionPercentage;
}

void IronDome::DamageDeBuff::OnAdd(Unit* bufferUnit, Unit* buffedUnit) {
    // Starts the countdown. OnRefersh reads the BufferUnit member and not the argument, so that
    // member must be set before OnAdd is called.
    OnRefersh();
    // The debuff is as large as the dome's body damage at this moment. It is stored because that
    // damage can change before OnRemove subtracts it. A dome hitting for 20 takes a unit with 50
    // damage down to 30 per body shot.
    damageDebuffNumber = bufferUnit->GetDamage(*buffedUnit, false).PureDamage;
    if (GameDebug::HasTag(GameDebug::Custom))
        GameDebug::Log("damageDebuff by " + std::to_string(damageDebuffNumber), "Debuff");
    buffedUnit->Stats.damageReduction += damageDebuffNumber;
}

// Restarts the countdown only. The stored amount and the target's counter stay as they are, so a
// refresh lengthens the debuff without deepening it.
void IronDome::DamageDeBuff::OnRefersh() {
    const auto* dome = dynamic_cast<const IronDome*>(BufferUnit);
    turn = dome ? dome->Constants().DamageDebuffTurns : IronDomeBalance().DamageDebuffTurns;
}

void IronDome::DamageDeBuff::OnTurn(const TurnData&) {
    // A duration of 2 survives the first call and ends on the second; 1 or less ends on the first.
    // As with the bomb, nothing follows the removal.
    if (--turn <= 0) BuffedUnit->BuffContainer->RemoveBuff(this, BufferUnit);
}

void IronDome::DamageDeBuff::OnRemove(Unit*) { BuffedUnit->Stats.damageReduction -= damageDebuffNumber; }

void IronDome::OnSetup(std::uint32_t, const UnitBalance&, ::Team) {
    // Waits for the full setup for the same reason as the ElectricTower: the neighbours have to be
    // on the board.
    Match().OnSetupDone().Subscribe(Life(), [this] { AddBuffs(); });
}

void IronDome::AddBuffs() {
    for (auto* pair : Match().GetAroundData(X, Y, Team, FullAroundData)) {
        Unit* unit = pair->LogicUnit;
        // Trenches alone are left out, so a Diver or a TeslaTower, which an ElectricTower passes
        // over, does get this buff.
        if (dynamic_cast<Trench*>(unit)) continue;
        auto buff = std::make_shared<ShieldBuff>();
        unit->BuffContainer->AddBuff(buff, this);
        buffs.emplace_back(unit, std::move(buff));
    }
}

HitResult IronDome::Die(const HitRequest& request) {
    // Same order as in the ElectricTower: the neighbours lose the buff before the death is
    // reported.
    for (auto& [unit, buff] : buffs)
        unit->BuffContainer->RemoveBuff(buff.get(), this);
    return Unit::Die(request);
}

DamageData RPGMan::GetDamage(const Unit& targetUnit, bool isHeadShot) const {
    DamageData damage = Unit::GetDamage(targetUnit, isHeadShot);
    // Doubles after the base has applied buffs and its floor at 0: damage 30 with a buff of 10
    // gives 40 to a human and 80 to equipment. Unit::GetUltimateDamage does not pass through here,
    // so it gets no doubling from this line.
    if (targetUnit.UnitType == UnitType::Equipment) damage.PureDamage *= 2;
    return damage;
}

// Without an Action circle the damage count starts afresh at each turn change. With one there is
// no subscription, and the count carries on over turns until GetHit resets it.
void Trench::OnSetup(std::uint32_t, const UnitBalance&, ::Team) {
    for (const auto& collider : colliders)
        if (collider->HasTag(RaycastSystem::ColliderType::Action)) return;
    Match().SubscribeTurnChanged(Life(), [this](const TurnData&) { overallDamage = 0; });
}

HitResult Trench::GetHit(HitRequest request) {
    // Copied first because the request is moved away on the next line.
    const int pure = request.DamageData.PureDamage;
    HitResult result = Unit::GetHit(std::move(request));
    // Leaves before the count and the reward, so scoring a shot cannot earn batteries.
    if (LogicSimulation::DryRun()) return result;
    // Counts the damage before shield, percentages and remaining health are applied, so a hit
    // swallowed by a shield brings the reward nearer too.
    overallDamage += pure;
    // With a maximum of 200 the threshold is 100: hits of 60 and 45 reach 105, earn one battery
    // and reset the count to 0. The 5 above the threshold are not carried over.
    if (overallDamage >= MaxHealth() / 2) {
        DoPerfectShot(1);
        overallDamage = 0;
        result.SetPerfectShot(true);
    }
    return result;
}

namespace {
template <typename T>
std::unique_ptr<Unit> Make(int id, std::string name) {
    return std::make_unique<T>(id, std::move(name));
}
// Plain function pointers instead of objects, which lets the whole table be built at compile time.
struct KindEntry {
    std::string_view name;
    UnitMaker make;
    std::unique_ptr<UnitKindBalance> (*balance)();
    bool (*is)(const Unit&);
};
template <typename T>
std::unique_ptr<UnitKindBalance> MakeBalance() {
    return std::make_unique<typename T::Balance>();
}
template <typename T>
bool IsKind(const Unit& unit) {
    return dynamic_cast<const T*>(&unit) != nullptr;
}
// A kind used here needs a constructor taking an id and a name, and a nested Balance type that can
// be built without arguments.
template <typename T>
constexpr KindEntry Entry(std::string_view name) {
    return {name, &Make<T>, &MakeBalance<T>, &IsKind<T>};
}
// A kind missing from this table cannot be found by name and has no name in KindNameOf. Order
// matters there too: the first matching type wins, so a kind derived from another listed one must
// stand before it.
constexpr KindEntry kinds[] = {
    Entry<Diver>("Diver"),
    Entry<ElectricTower>("ElectricTower"),
    Entry<Gunner>("Gunner"),
    Entry<Helicopter>("Helicopter"),
    Entry<IronDome>("IronDome"),
    Entry<Jet>("Jet"),
    Entry<MachineGunner>("MachineGunner"),
    Entry<Mortar>("Mortar"),
    Entry<OverlordTank>("OverlordTank"),
    Entry<RocketLauncher>("RocketLauncher"),
    Entry<RPGMan>("RPGMan"),
    Entry<Sniper>("Sniper"),
    Entry<Tank>("Tank"),
    Entry<TeslaTower>("TeslaTower"),
    Entry<Trench>("Trench"),
};
// Built from the table, so the names keep its order and cannot drift from it. The array has static
// storage, which keeps the span from UnitKindNames valid for the whole run.
constexpr auto kindNames = [] {
    std::array<std::string_view, std::size(kinds)> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kinds[i].name;
    return names;
}();
} // namespace

std::span<const std::string_view> UnitKindNames() { return kindNames; }

// Goes by the object's real type, not by its UnitName. A unit of no listed kind gives an empty
// view.
std::string_view KindNameOf(const Unit& unit) {
    for (const KindEntry& kind : kinds)
        if (kind.is(unit)) return kind.name;
    return {};
}

// The match is exact, including case. An unknown name gives null, so callers must check before
// calling the maker.
UnitMaker FindUnitKind(std::string_view className) {
    for (const KindEntry& kind : kinds)
        if (kind.name == className) return kind.make;
    return nullptr;
}

// Each call builds a fresh record holding the defaults, ready for Load to read over, and the
// caller owns it. An unknown name gives null.
std::unique_ptr<UnitKindBalance> MakeKindBalance(std::string_view className) {
    for (const KindEntry& kind : kinds)
        if (kind.name == className) return kind.balance();
    return nullptr;
}

} // namespace Logic
