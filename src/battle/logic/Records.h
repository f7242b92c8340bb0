#pragma once
// The value records that hits, heals and shields are reported in. All are copied, never shared; the only
// references they hold are to unit pairs, which live as long as the match. Points are logic units.
#include "foundation/Types.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace GameplaySystem::Data {
class UniversalUnitData;
}

namespace Logic {

enum class UnitType : int { None = 0, Human = 1, Equipment = 2, Spell = 3 };

/// Flags: Electric is Ground | Air.
enum class BulletType : int { None = 0, Ground = 1, Air = 2, Electric = 3 };
constexpr BulletType operator|(BulletType a, BulletType b) {
    return static_cast<BulletType>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr BulletType operator&(BulletType a, BulletType b) {
    return static_cast<BulletType>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr BulletType operator~(BulletType a) { return static_cast<BulletType>(~static_cast<int>(a) & 3); }

enum class HitTypes : int { Body = 0, Head = 1 };
constexpr const char* HitTypeName(HitTypes t) { return t == HitTypes::Head ? "Head" : "Body"; }

/// An army item id. Records copy it on every hit, so it is shared text: copying never allocates.
class Uuid {
public:
    Uuid() = default;
    Uuid(std::string text) : text(std::make_shared<const std::string>(std::move(text))) {}
    Uuid(const char* text) : Uuid(std::string(text)) {}
    const std::string& str() const { return text ? *text : Empty(); }
    operator std::string_view() const { return str(); }
    friend bool operator==(const Uuid& a, const Uuid& b) { return a.str() == b.str(); }
    friend bool operator==(const Uuid& a, std::string_view b) { return a.str() == b; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text;
};

struct DamageData {
    int DamagerID = 0;
    int TargetID = 0;
    UnitType DamagerType = UnitType::None;
    HitTypes HitType = HitTypes::Body;
    int PureDamage = 0;  // before the target's modifiers
    int FinalDamage = 0; // what the target took; PureDamage until the hit is resolved
    Uuid DamagerUUID;
    Uuid TargetUUID;

    DamageData() = default;
    DamageData(int damagerID, int targetID, UnitType damagerType, HitTypes hitTypes, int pureDamage, Uuid damagerUuid,
               Uuid targetUuid)
        : DamagerID(damagerID), TargetID(targetID), DamagerType(damagerType), HitType(hitTypes), PureDamage(pureDamage),
          FinalDamage(pureDamage), DamagerUUID(std::move(damagerUuid)), TargetUUID(std::move(targetUuid)) {}
    void SetFinalDamage(int damage) { FinalDamage = damage; }
};

/// A hit to apply. Spells pass no shooter.
struct HitRequest {
    GameplaySystem::Data::UniversalUnitData* ShooterUnit = nullptr;
    GameplaySystem::Data::UniversalUnitData* TargetUnit = nullptr;
    glm::ivec2 HitPosition{0, 0};
    Logic::DamageData DamageData;
    Logic::BulletType BulletType = Logic::BulletType::None;

    HitRequest() = default;
    HitRequest(GameplaySystem::Data::UniversalUnitData* shooterUnit,
               GameplaySystem::Data::UniversalUnitData* targetUnit, Logic::DamageData damageData,
               glm::ivec2 hitPosition, Logic::BulletType bulletType)
        : ShooterUnit(shooterUnit), TargetUnit(targetUnit), HitPosition(hitPosition), DamageData(std::move(damageData)),
          BulletType(bulletType) {}
};

struct ShieldHitResult {
    bool IsHit = false;
    int HitValue = 0; // what the shield absorbed
    ShieldHitResult() = default;
    ShieldHitResult(bool isHit, int hitValue) : IsHit(isHit), HitValue(hitValue) {}
};

struct HitResult {
    using HitTypes = Logic::HitTypes;

    bool IsHit = false;
    glm::ivec2 HitPosition{0, 0};
    GameplaySystem::Data::UniversalUnitData* HittedUnit = nullptr;
    HitTypes HitType = HitTypes::Body;
    Logic::BulletType BulletType = Logic::BulletType::Air;
    Logic::DamageData DamageData;
    int UnitSubtractedHealth = 0;
    int RemainedHealth = 0;
    Logic::ShieldHitResult ShieldHitResult;
    bool IsPerfectShot = false;

    HitResult() = default;
    /// A bare record: a target cell without a unit, or a ray that counted nothing.
    HitResult(bool isHit, glm::ivec2 hitPosition) : IsHit(isHit), HitPosition(hitPosition) {}
    HitResult(bool isHit, glm::ivec2 hitPosition, GameplaySystem::Data::UniversalUnitData* hittedUnit, HitTypes hitType,
              Logic::DamageData damageData, int unitSubtractedHealth, int remainedHealth, Logic::BulletType bulletType,
              Logic::ShieldHitResult shieldhitResult)
        : IsHit(isHit), HitPosition(hitPosition), HittedUnit(hittedUnit), HitType(hitType), BulletType(bulletType),
          DamageData(std::move(damageData)), UnitSubtractedHealth(unitSubtractedHealth), RemainedHealth(remainedHealth),
          ShieldHitResult(shieldhitResult) {}

    bool DidKill() const { return RemainedHealth <= 0; }
    void SetPerfectShot(bool perfect) { IsPerfectShot = perfect; }
};

struct HealData {
    int PureHeal = 0;
    int FinalHeal = 0;
    bool CanResurrect = false;
    HealData() = default;
    HealData(int pureHeal, int finalHeal, bool canResurrect)
        : PureHeal(pureHeal), FinalHeal(finalHeal), CanResurrect(canResurrect) {}
};

struct HealResult {
    int FinalHealAmount = 0;
    int RemainedHealthAmount = 0;
    int TargetID = 0;
    HealResult() = default;
    HealResult(int amount, int remainedHealth, int targetID)
        : FinalHealAmount(amount), RemainedHealthAmount(remainedHealth), TargetID(targetID) {}
};

struct ShieldResult {
    int RemainedShieldAmount = 0;
    int TargetID = 0;
    ShieldResult() = default;
    ShieldResult(int remainedShield, int targetID) : RemainedShieldAmount(remainedShield), TargetID(targetID) {}
};

/// A unit's live numbers. damageReduction is taken from and damageBuff added to the damage it deals; the
/// percentages act on the damage it takes (a reduction percentage is the share that remains).
struct Stats {
    int damage = 0;
    int ultimateDamage = 0;
    int health = 0;
    int maxHealth = 0;
    int damageReduction = 0;
    int damageTakenReductionPercent = 0;
    int damageBuff = 0;
    int damageTakenBuffPercent = 0;
    int shield = 0;
};

struct Coord {
    int x = 0;
    int y = 0;
};

} // namespace Logic
