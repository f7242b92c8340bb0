// Damage dealt and taken, shields, deaths reported once, heals and revivals, perfect shots.
#include "BattleFixture.h"
#include "battle/logic/Buffs.h"
#include "battle/logic/ShieldBuff.h"

using Logic::HitRequest;
using Logic::HitResult;
using Logic::HitTypes;

namespace {
// Checks a unit's damage, shield, death, heal, battery and mirroring rules on small matches. Hit
// builds a request with a given pure damage, as a body hit by a ground bullet at the target's
// position, so GetHit can be tested without GetDamage or a bullet. Tests compare the returned
// result with the unit's state and with counters raised by its events. OnUnitDied is shared by all
// units, unlike the events on a single unit, so each test that subscribes to it also unsubscribes.
HitRequest Hit(TestMatch& match, Logic::Unit& shooter, Logic::Unit& target, int pure) {
    Logic::DamageData damage(shooter.EntityID, target.EntityID, shooter.UnitType, HitTypes::Body, pure, shooter.UUID,
                             target.UUID);
    return HitRequest(match.GetUnitData(shooter.EntityID), match.GetUnitData(target.EntityID), damage, target.Position,
                      Logic::BulletType::Ground);
}
} // namespace

using UnitRules = BattleTest;

TEST_F(UnitRules, DamageDealtIsTheMultiplierTimesTheModifiedDamageAndNeverNegative) {
    TestMatch match;
    auto& gunner = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 30);
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    struct Case {
        int buff, reduction;
        bool head;
        int pure;
    };
    // Buff and reduction change the base 30 before the head multiplier of 2 applies: the last case
    // is (30 + 5 - 10) * 2 = 50. A reduction of 40 would give -10, which is held at 0 for body and
    // head alike.
    const Case cases[] = {{0, 0, true, 60}, {0, 0, false, 30}, {0, 40, false, 0}, {0, 40, true, 0}, {5, 10, true, 50}};
    for (const Case& c : cases) {
        gunner.Stats.damageBuff = c.buff;
        gunner.Stats.damageReduction = c.reduction;
        const auto damage = gunner.GetDamage(target, c.head);
        EXPECT_EQ(damage.PureDamage, c.pure);
        // Nothing of the target's own modifiers is in this figure yet; final and pure damage part
        // only once GetHit has run.
        EXPECT_EQ(damage.FinalDamage, c.pure);
        EXPECT_EQ(damage.HitType, c.head ? HitTypes::Head : HitTypes::Body);
        EXPECT_EQ(damage.TargetUUID.str(), "uuid-1");
    }
}

TEST_F(UnitRules, DamageTakenFollowsThePercentagesAndTheShield) {
    struct Case {
        const char* name;
        int health, shield, reducePercent, buffPercent, pure;
        int final, healthAfter, shieldAfter, absorbed;
        bool shieldHit, died;
    };
    // A nonzero reducePercent is the share that remains, not the share removed: 50 at 30 gives 15.
    // Zero means no reduction. Fractions are cut off, so 25 at 50 gives 12 and 33 with 20 percent
    // more gives 39. A shield takes the entire hit even when it breaks: 10 points against 50
    // damage leave health at 100. Without a shield, final damage is capped at the health left,
    // here 20 of 50.
    const Case cases[] = {
        {"half taken", 100, 0, 50, 0, 25, 12, 88, 0, 0, false, false},
        {"thirty percent remains", 100, 0, 30, 0, 50, 15, 85, 0, 0, false, false},
        {"twenty percent more", 100, 0, 0, 20, 33, 39, 61, 0, 0, false, false},
        {"shield breaks", 100, 10, 0, 0, 50, 50, 100, 0, 10, true, false},
        {"shield holds", 100, 60, 0, 0, 50, 50, 100, 10, 50, true, false},
        {"health runs out", 20, 0, 0, 0, 50, 20, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMatch match;
        auto& shooter = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
        auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, c.health, 10);
        target.Stats.damageTakenReductionPercent = c.reducePercent;
        target.Stats.damageTakenBuffPercent = c.buffPercent;
        // The shield is given through its buff, not by writing Stats.shield, because the last
        // check follows whether that buff survives. Cases without a shield never get one, so they
        // expect none there.
        if (c.shield)
            target.BuffContainer->AddBuff(std::make_shared<SpellSystem::ShieldLogicBuff>(c.shield, 3), nullptr);
        int hits = 0, deaths = 0;
        target.OnGetHit.Subscribe([&](const HitResult&) { ++hits; });
        // The callback holds a reference to a local counter, so it has to be removed before this
        // pass of the loop ends; a later death would otherwise write to a dead variable.
        const auto sub = Logic::Unit::OnUnitDied.Subscribe([&](const HitResult&) { ++deaths; });
        const HitResult r = target.GetHit(Hit(match, shooter, target, c.pure));
        Logic::Unit::OnUnitDied.Unsubscribe(sub);
        EXPECT_EQ(r.DamageData.FinalDamage, c.final);
        // This equals the final damage even when the shield took the hit: in the shield cases it
        // is 50 while health stays at 100.
        EXPECT_EQ(r.UnitSubtractedHealth, c.final);
        EXPECT_EQ(target.Health(), c.healthAfter);
        EXPECT_EQ(r.RemainedHealth, c.healthAfter);
        EXPECT_EQ(target.Stats.shield, c.shieldAfter);
        EXPECT_EQ(r.ShieldHitResult.IsHit, c.shieldHit);
        EXPECT_EQ(r.ShieldHitResult.HitValue, c.absorbed);
        EXPECT_EQ(deaths, c.died ? 1 : 0);
        // A fatal hit raises the death event in place of OnGetHit, so exactly one of the two
        // counters moves.
        EXPECT_EQ(hits, c.died ? 0 : 1);
        EXPECT_EQ(r.DidKill(), c.died);
        // A broken shield takes its buff with it; one that holds keeps it.
        EXPECT_EQ(target.BuffContainer->HasBuff<SpellSystem::ShieldLogicBuff>() != nullptr, c.shieldAfter > 0);
    }
}

TEST_F(UnitRules, ADryRunReportsTheFullDamageAndChangesNothing) {
    TestMatch match;
    auto& shooter = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 20, 10);
    int hits = 0, deaths = 0, changes = 0;
    target.OnGetHit.Subscribe([&](const HitResult&) { ++hits; });
    target.OnHealthChanged.Subscribe([&](int) { ++changes; });
    const auto sub = Logic::Unit::OnUnitDied.Subscribe([&](const HitResult&) { ++deaths; });
    // While this flag is set, GetHit and GetHeal still work out their results but leave health
    // alone.
    match.simulation.IgnoreSimulation = true;
    const HitResult r = target.GetHit(Hit(match, shooter, target, 50));
    const auto heal = target.GetHeal({30, 0, true});
    match.simulation.IgnoreSimulation = false;
    Logic::Unit::OnUnitDied.Unsubscribe(sub);
    // No cap by remaining health in a dry run: 50 is reported against 20 health, where a real hit
    // would report 20.
    EXPECT_EQ(r.DamageData.FinalDamage, 50);
    EXPECT_EQ(target.Health(), 20);
    EXPECT_EQ(heal.FinalHealAmount, 30);
    // The untouched current health, not the 50 that the heal would lead to.
    EXPECT_EQ(heal.RemainedHealthAmount, 20);
    // OnGetHit is still raised in a dry run, even for damage that would kill, so its listeners
    // must expect calls that changed no health.
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(deaths + changes, 0);
}

TEST_F(UnitRules, ADeathIsReportedOnceEvenWhenTheDeadAreHitAgain) {
    TestMatch match;
    auto& shooter = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 20, 10);
    int deaths = 0;
    const auto sub = Logic::Unit::OnUnitDied.Subscribe([&](const HitResult&) { ++deaths; });
    target.GetHit(Hit(match, shooter, target, 50));
    const HitResult again = target.GetHit(Hit(match, shooter, target, 50));
    Logic::Unit::OnUnitDied.Unsubscribe(sub);
    EXPECT_EQ(deaths, 1);
    // A hit on a dead unit still counts as a hit; it just finds no health to take and raises no
    // second death.
    EXPECT_TRUE(again.IsHit);
    EXPECT_EQ(again.RemainedHealth, 0);
    EXPECT_EQ(again.UnitSubtractedHealth, 0);
}

TEST_F(UnitRules, HealsAreCappedAndTheDeadComeBackOnlyThroughRevival) {
    TestMatch match;
    auto& unit = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    int heals = 0, revives = 0;
    unit.OnGetHeal.Subscribe([&](const Logic::HealData&, int) { ++heals; });
    unit.OnGetRevive.Subscribe([&](const Logic::HealData&, int) { ++revives; });
    unit.Health(90);
    auto r = unit.GetHeal({30, 0, false});
    // The reported amount is the full heal, though only 10 of the 30 fit below the maximum of 100.
    EXPECT_EQ(r.FinalHealAmount, 30);
    EXPECT_EQ(r.RemainedHealthAmount, 100);
    unit.Health(0);
    r = unit.GetHeal({40, 0, true});
    EXPECT_EQ(r.RemainedHealthAmount, 40);
    // The revival raised OnGetRevive instead of OnGetHeal, so the heal count still stands at one
    // from the first call.
    EXPECT_EQ(heals, 1);
    EXPECT_EQ(revives, 1);
    unit.Health(0);
    unit.GetHeal({25, 0, false}); // no revival: back to life without the revive event
    EXPECT_EQ(unit.Health(), 25);
    EXPECT_EQ(revives, 1);
    // The setter itself clamps to the maximum, so even a direct write cannot exceed 100.
    unit.Health(500);
    EXPECT_EQ(unit.Health(), 100);
}

TEST_F(UnitRules, PerfectShotsFillTheBatteryUpToItsMaximum) {
    TestMatch match;
    auto& unit = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    // Starting one short of full makes the two shots overshoot, which only the cap can bring back
    // to the maximum. The popup still appears for both.
    match.player.Battery(Balance().maxBattery - 1);
    unit.DoPerfectShot(1);
    unit.DoPerfectShot(1);
    EXPECT_EQ(match.player.Battery(), Balance().maxBattery);
    EXPECT_EQ(match.opponent.Battery(), 0);
    EXPECT_EQ(match.perfectShotPopups, 2);
}

TEST_F(UnitRules, CirclesAndMuzzleFaceTheOtherBoard) {
    for (Side side : {Side::Left, Side::Right}) {
        TestMatch match(side);
        const auto tune = [](Logic::GunnerBalance& b) {
            b.colliders = {{{-800, 100}, 2400, RaycastSystem::ColliderType::Body},
                           {{200, 2900}, 1400, RaycastSystem::ColliderType::Head}};
            b.ShootPos = {2500, 300};
        };
        auto& mine = match.Add<Logic::Gunner>(Team::Player, 2, 3, 100, 10, tune);
        auto& theirs = match.Add<Logic::Gunner>(Team::Opponent, 2, 3, 100, 10, tune);
        // Sign of the x direction in which the player's units face: 1 on the left, -1 on the
        // right, and the reverse for the opponent. Both units share the same tuning, so the
        // mirroring comes from their side. Only x offsets flip: a muzzle at 2500, 300 lands at
        // -2500, 300 for a unit facing left.
        const int d = side == Side::Left ? 1 : -1;
        EXPECT_EQ(mine.ShootPosition, mine.Position + glm::ivec2(2500 * d, 300));
        EXPECT_EQ(theirs.ShootPosition, theirs.Position + glm::ivec2(-2500 * d, 300));
        EXPECT_EQ(mine.GetCollider(RaycastSystem::ColliderType::Head)->Position,
                  glm::vec2(static_cast<float>(mine.Position.x + 200 * d), static_cast<float>(mine.Position.y + 2900)));
        EXPECT_EQ(mine.GetCollider(RaycastSystem::ColliderType::Action), nullptr);
        // The same column on both boards lies equally far from the middle, so the two x values add
        // up to twice the middle.
        EXPECT_EQ(mine.Position.x + theirs.Position.x, 2 * match.simulation.CurrentMiddleX);
    }
}
