// What each kind's normal shot resolves: hits, end points and the perfect-shot outcome.
#include "battle/logic/Shots.h"

#include "BattleFixture.h"
#include "battle/logic/Directions.h"

namespace Shots = Logic::Shots;
using RaycastSystem::ColliderType;

namespace {
// Lists targets bullet by bullet and keeps repeats, so a test can check the order of hits and how
// many bullets one unit took.
std::vector<int> Targets(const CommandSystem::UnitExecuteResult& r) {
    std::vector<int> ids;
    for (const auto& bullet : r.Bullets)
        for (const auto& hit : bullet->hittedUnits)
            ids.push_back(hit.DamageData.TargetID);
    return ids;
}
// Relative to the unit, the body spans y from -3200 to 1600 and the head from 1500 to 4300. They
// overlap by 100, so a level shot meets the body and a slightly raised one the head.
const auto humanWithHead = [](Logic::GunnerBalance& b) {
    b.colliders = {{{0, -800}, 2400, ColliderType::Body}, {{0, 2900}, 1400, ColliderType::Head}};
    b.ShootPos = {2500, 0};
};
} // namespace

using ShotRules = BattleTest;

// The gunners of the tutorial's first shots: both on cell (5, 5) of their boards.
TEST_F(ShotRules, AGunnerHitsTheHeadOrTheBodyByItsAngle) {
    struct Case {
        int degree;
        bool hit, head;
    };
    const Case cases[] = {{3, true, true},  {6, true, true},    {-4, true, false}, {2, true, false},
                          {0, true, false}, {-8, false, false}, {12, false, false}};
    for (const Case& c : cases) {
        TestMatch match;
        auto& gunner = match.Add<Logic::Gunner>(Team::Player, 5, 5, 100, 20, humanWithHead);
        auto& target = match.Add<Logic::Gunner>(Team::Opponent, 5, 5, 100, 20, humanWithHead);
        const auto r = Shots::Gunner(match, gunner.EntityID, c.degree);
        const auto& hits = r.Bullets.at(0)->hittedUnits;
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.degree;
        EXPECT_EQ(r.IsPerfectShot, c.head) << c.degree;
        EXPECT_EQ(r.PerfectShotCount, c.head ? 1 : 0);
        // Damage is 20, doubled on the head: a miss leaves 100, a body hit 80 and a head hit 60.
        EXPECT_EQ(target.Health(), !c.hit ? 100 : c.head ? 60 : 80) << c.degree;
    }
}

TEST_F(ShotRules, MachineGunBulletsStopOnTheFirstUnitUntilItFalls) {
    struct Case {
        int frontHealth;
        std::vector<int> targets;
        bool perfect;
        int count;
    };
    // Bullets of 10: a front unit of 100 takes all five; one of 20 falls to the second, and the rest go on.
    const Case cases[] = {{100, {1, 1, 1, 1, 1}, false, 0}, {20, {1, 1, 2, 2, 2}, true, 1}};
    // Health carries over from bullet to bullet within one shot. At 20 the front unit dies on the
    // second bullet, so the third already passes it, and that kill is what makes the shot perfect.
    for (const Case& c : cases) {
        TestMatch match;
        // The expected targets are plain IDs given in the order of these calls: 0 for the shooter,
        // 1 for the front unit and 2 for the one behind. An opponent's higher column is nearer to
        // the shooter, so column 6 shields column 2.
        auto& gunner = match.Add<Logic::MachineGunner>(Team::Player, 3, 3, 100, 10);
        match.Add<Logic::Gunner>(Team::Opponent, 6, 3, c.frontHealth, 10);
        match.Add<Logic::Gunner>(Team::Opponent, 2, 3, 100, 10);
        const auto r = Shots::MachineGunner(match, gunner.EntityID, 0);
        EXPECT_EQ(r.Bullets.size(), 5u);
        EXPECT_EQ(Targets(r), c.targets);
        EXPECT_EQ(r.IsPerfectShot, c.perfect);
        EXPECT_EQ(r.PerfectShotCount, c.count);
    }
}

TEST_F(ShotRules, AHelicopterIsPerfectOnlyWhenEveryBulletHits) {
    TestMatch match;
    auto& heli = match.Add<Logic::Helicopter>(Team::Player, 3, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Opponent, 6, 4, 100, 10);
    const int both[] = {0, 0};
    // The first two bullets hit as before; the third, at 60 degrees, flies over both units and
    // costs the perfect shot.
    const int oneMisses[] = {0, 0, 60};
    EXPECT_TRUE(Shots::Helicopter(match, heli.EntityID, both).IsPerfectShot);
    const auto r = Shots::Helicopter(match, heli.EntityID, oneMisses);
    EXPECT_FALSE(r.IsPerfectShot);
    // A bullet that hits nothing still has an end: the full range along its direction, rounded to
    // the nearest whole point with halves going to the even one.
    EXPECT_EQ(r.Bullets[2]->LogicalEndPosition(),
              heli.Position +
                  Logic::RoundHalfEven(Logic::DegreeDirection(60) * static_cast<float>(Balance().outOfDistanceRange)));
    // With no bullets, "every bullet hit" would hold by default; such a shot must still not count
    // as perfect.
    EXPECT_FALSE(Shots::Helicopter(match, heli.EntityID, {}).IsPerfectShot);
}

TEST_F(ShotRules, ASniperHitsWhoeverStandsInFrontOfItsTarget) {
    TestMatch match;
    auto& sniper = match.Add<Logic::Sniper>(Team::Player, 3, 3, 100, 10, [](Logic::SniperBalance& b) {
        b.colliders = {{{0, 0}, 3000, ColliderType::Body}};
    });
    auto& behind = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10, humanWithHead);
    auto& front = match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 100, 10);
    EXPECT_EQ(Targets(Shots::Sniper(match, sniper.EntityID, behind.EntityID)), std::vector<int>{front.EntityID});
    // A dead unit no longer blocks the line, so the same aim now reaches the unit behind.
    front.Health(0);
    const auto r = Shots::Sniper(match, sniper.EntityID, behind.EntityID);
    EXPECT_EQ(Targets(r), std::vector<int>{behind.EntityID});
    // The chosen unit is struck in the head, yet a sniper's head hit does not make the shot
    // perfect, unlike a gunner's.
    EXPECT_EQ(r.Bullets[0]->hittedUnits[0].HitType, Logic::HitTypes::Head);
    EXPECT_FALSE(r.IsPerfectShot);
}

TEST_F(ShotRules, ATeslaBoltHitsEveryUnitOnItsLineUntilALiveEnemyTrench) {
    for (bool trenchAlive : {true, false}) {
        TestMatch match;
        auto& tesla = match.Add<Logic::TeslaTower>(Team::Player, 0, 3, 100, 10, [](Logic::TeslaTowerBalance& b) {
            b.BulletLogicalDistanceThreshold = 1000;
            // Both rounds give four hits, which meets the threshold of three, and the count stays
            // at 1 rather than growing with the hits. The shooter's own unit on the line is among
            // the four.
            b.HitToPerfectShot = 3;
        });
        auto& own = match.Add<Logic::Gunner>(Team::Player, 4, 3, 100, 10);
        auto& a = match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 100, 10);
        auto& b = match.Add<Logic::Gunner>(Team::Opponent, 5, 3, 100, 10);
        auto& trench = match.Add<Logic::Trench>(Team::Opponent, 4, 3, 100, 10);
        auto& past = match.Add<Logic::Gunner>(Team::Opponent, 1, 3, 100, 10);
        if (!trenchAlive) trench.Health(0);
        const auto r = Shots::TeslaTower(match, tesla.EntityID, 0);
        const auto& bolt = *r.Bullets.at(0);
        if (trenchAlive) {
            // Hits are listed by distance from the tower, not in the order the units were added.
            // The live trench takes the bolt and ends it at its near edge, 3000 short of its
            // centre, so the unit past it is untouched.
            EXPECT_EQ(Targets(r), (std::vector<int>{own.EntityID, a.EntityID, b.EntityID, trench.EntityID}));
            EXPECT_EQ(bolt.LogicalEndPosition(), glm::ivec2(trench.Position.x - 3000, trench.Position.y));
            EXPECT_EQ(past.Health(), 100);
        } else {
            // A dead trench neither stops the bolt nor appears among its targets; the bolt goes on
            // to the unit behind and runs its full range.
            EXPECT_EQ(Targets(r), (std::vector<int>{own.EntityID, a.EntityID, b.EntityID, past.EntityID}));
            EXPECT_EQ(bolt.LogicalEndPosition(), tesla.Position + glm::ivec2(Balance().outOfDistanceRange, 0));
        }
        EXPECT_TRUE(r.IsPerfectShot);
        EXPECT_EQ(r.PerfectShotCount, 1);
    }
}

TEST_F(ShotRules, ATeslaBoltThatMeetsNoTrenchEndsRoundedDown) {
    // So short a range leaves a fraction that shows the rounding. The helicopter's half-to-even
    // rounding would turn -2.5 into -2, so the two shots can't share one helper.
    Balance().outOfDistanceRange = 5;
    TestMatch match;
    auto& tesla = match.Add<Logic::TeslaTower>(Team::Player, 0, 3, 100, 10);
    // (cos, sin) of 120 degrees x 5 = (-2.5, 4.33): x rounds down to -3, y to 4.
    EXPECT_EQ(Shots::TeslaTower(match, tesla.EntityID, 120).Bullets[0]->LogicalEndPosition(),
              tesla.Position + glm::ivec2(-3, 4));
}

TEST_F(ShotRules, AreaStrikesOfMortarTankAndRpg) {
    // Neighbouring cells are 10000 apart, so a radius of 11000 around the soldier takes in the
    // units one cell away and leaves out the one two cells away.
    Balance().explotionRadius = 11000;
    TestMatch match;
    auto& mortar = match.Add<Logic::Mortar>(Team::Player, 0, 0, 100, 10);
    auto& tank = match.Add<Logic::Tank>(Team::Player, 0, 1, 100, 10);
    auto& rpg = match.Add<Logic::RPGMan>(Team::Player, 0, 2, 100, 30);
    auto& soldier = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10);
    auto& jeep =
        match.Add<Logic::Tank>(Team::Opponent, 3, 4, 60, 10, [](auto& b) { b.unitType = Logic::UnitType::Equipment; });
    auto& truck =
        match.Add<Logic::Tank>(Team::Opponent, 4, 3, 60, 10, [](auto& b) { b.unitType = Logic::UnitType::Equipment; });
    match.Add<Logic::Gunner>(Team::Opponent, 5, 3, 100, 10); // 20000 away: outside
    const glm::ivec2 point = soldier.Position;

    // The strikes below build on each other's damage, so their order matters. The mortar takes 10
    // from all three, leaving 90, 50 and 50; it hits three units, but that alone is not a perfect
    // shot here.
    const auto m = Shots::Mortar(match, mortar.EntityID, point);
    EXPECT_EQ(Targets(m), (std::vector<int>{soldier.EntityID, jeep.EntityID, truck.EntityID}));
    EXPECT_FALSE(m.IsPerfectShot);
    EXPECT_EQ(m.Bullets[0]->LogicalEndPosition(), point);

    const auto t = Shots::Tank(match, tank.EntityID, point);
    // The tank brings them to 80, 40 and 40. It kills nothing, yet its strike is perfect, while
    // the same strike on empty ground is not.
    EXPECT_TRUE(t.IsPerfectShot);
    EXPECT_EQ(t.PerfectShotCount, 1);
    EXPECT_FALSE(Shots::Tank(match, tank.EntityID, point + glm::ivec2(0, -20000)).IsPerfectShot);

    // 30 to the soldier, 60 to each equipment unit: both fall.
    const auto r = Shots::RPGMan(match, rpg.EntityID, point);
    // 100 - 10 - 10 - 30 leaves 50. The two equipment units had 40 each, less than the 60 they
    // take, so the count of 2 is the number that fell.
    EXPECT_EQ(soldier.Health(), 50);
    EXPECT_TRUE(jeep.IsDead() && truck.IsDead());
    EXPECT_TRUE(r.IsPerfectShot);
    EXPECT_EQ(r.PerfectShotCount, 2);
    // With the equipment already dead, a repeat on the same point hits the soldier alone and kills
    // nothing.
    EXPECT_FALSE(Shots::RPGMan(match, rpg.EntityID, point).IsPerfectShot);
}

TEST_F(ShotRules, ALiveEnemyTrenchOnTheAimLineDrawsTheStrike) {
    Balance().explotionRadius = 1000;
    TestMatch match;
    auto& rpg = match.Add<Logic::RPGMan>(Team::Player, 3, 3, 100, 10);
    auto& overlord = match.Add<Logic::OverlordTank>(Team::Player, 3, 3, 100, 10);
    auto& trench = match.Add<Logic::Trench>(Team::Opponent, 5, 3, 100, 10);
    const glm::ivec2 aim = match.simulation.GetGrid(Team::Opponent).GetCenter(2, 3); // beyond the trench
    // The strike lands where the aim line first touches the trench, 3000 before its centre,
    // instead of at the chosen point.
    const glm::ivec2 meets(trench.Position.x - 3000, trench.Position.y);
    EXPECT_EQ(Shots::RPGMan(match, rpg.EntityID, aim).Bullets[0]->LogicalEndPosition(), meets);
    const glm::ivec2 off = match.simulation.GetGrid(Team::Opponent).GetCenter(2, 6);
    const glm::ivec2 points[] = {aim, off};
    // Each point gets its own check against the trench: the first is pulled in to it, while the
    // line to the second passes clear and keeps its aim.
    const auto o = Shots::OverlordTank(match, overlord.EntityID, points);
    EXPECT_EQ(o.Bullets[0]->LogicalEndPosition(), meets);
    EXPECT_EQ(o.Bullets[1]->LogicalEndPosition(), off);
    trench.Health(0);
    EXPECT_EQ(Shots::RPGMan(match, rpg.EntityID, aim).Bullets[0]->LogicalEndPosition(), aim);
}

TEST_F(ShotRules, AJetStrikesTheFirstLiveEnemyOnTheWayToItsTarget) {
    Balance().explotionRadius = 1000;
    TestMatch match;
    auto& jet = match.Add<Logic::Jet>(Team::Player, 3, 3, 100, 10);
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10);
    auto& front = match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 100, 10);
    // The blocker decides the end point: first the front unit's near edge, then, once that unit is
    // dead, the target's.
    EXPECT_EQ(Shots::Jet(match, jet.EntityID, target.EntityID).Bullets[0]->LogicalEndPosition(),
              glm::ivec2(front.Position.x - 3000, front.Position.y));
    front.Health(0);
    EXPECT_EQ(Shots::Jet(match, jet.EntityID, target.EntityID).Bullets[0]->LogicalEndPosition(),
              glm::ivec2(target.Position.x - 3000, target.Position.y));
    target.Health(0);
    // With the target dead as well, nothing is left to meet on the way, and the strike ends at the
    // target's centre rather than 3000 short of it.
    EXPECT_EQ(Shots::Jet(match, jet.EntityID, target.EntityID).Bullets[0]->LogicalEndPosition(), target.Position);
}

TEST_F(ShotRules, AnIronDomeStrikeWeakensWhatItHitsAndADivePlantsABomb) {
    TestMatch match;
    auto& dome = match.Add<Logic::IronDome>(Team::Player, 3, 3, 100, 15);
    auto& diver = match.Add<Logic::Diver>(Team::Player, 2, 3, 100, 25);
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 40);
    Shots::IronDome(match, dome.EntityID, target.Position);
    // The second strike renews the existing buff, so the reduction stays at 15 instead of reaching
    // 30 and the container holds one buff.
    Shots::IronDome(match, dome.EntityID, target.Position); // refreshes, keeps the first amount
    EXPECT_EQ(target.Stats.damageReduction, 15);
    EXPECT_EQ(target.BuffContainer->buffs.size(), 1u);

    const auto r = Shots::Diver(match, diver.EntityID, target.EntityID);
    // Two strikes of 15 account for the whole loss: 100 - 30 = 70. The reduction on the target did
    // not soften the second strike, and the diver's 25 is not taken at the dive but left to the
    // bomb.
    EXPECT_EQ(target.Health(), 70);
    ASSERT_EQ(r.Bullets.size(), 1u);
    const auto& hit = r.Bullets[0]->hittedUnits.at(0);
    // The dive still reports a hit, with zero damage, so the bullet has a target to show although
    // no health was lost.
    EXPECT_TRUE(hit.IsHit);
    EXPECT_EQ(hit.DamageData.FinalDamage, 0);
    EXPECT_EQ(hit.UnitSubtractedHealth, 0);
    EXPECT_EQ(r.Bullets[0]->LogicalStartPosition(), diver.Position);
    EXPECT_EQ(r.Bullets[0]->LogicalEndPosition(), target.Position);
    EXPECT_NE(target.BuffContainer->HasBuff<Logic::Diver::DiverBombBuff>(), nullptr);
}

TEST_F(ShotRules, DryRunsChangeNoUnitAndResolveEveryBulletAgainstTheSame) {
    TestMatch match;
    auto& gunner = match.Add<Logic::MachineGunner>(Team::Player, 3, 3, 100, 10);
    auto& dome = match.Add<Logic::IronDome>(Team::Player, 2, 3, 100, 10);
    auto& diver = match.Add<Logic::Diver>(Team::Player, 1, 3, 100, 10);
    auto& front = match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 20, 10);
    auto& back = match.Add<Logic::Gunner>(Team::Opponent, 2, 3, 100, 10);
    // The flag makes shots resolve without touching units. Health then can't fall between bullets,
    // so all five strike the front unit, whereas a real burst against 20 health would move on
    // after two.
    match.simulation.IgnoreSimulation = true;
    const auto r = Shots::MachineGunner(match, gunner.EntityID, 0);
    Shots::IronDome(match, dome.EntityID, front.Position);
    Shots::Diver(match, diver.EntityID, back.EntityID);
    match.simulation.IgnoreSimulation = false;
    EXPECT_EQ(Targets(r), std::vector<int>(5, front.EntityID));
    // Nothing falls in a dry run, so a shot that is perfect through a kill can't be perfect here.
    EXPECT_FALSE(r.IsPerfectShot);
    EXPECT_EQ(front.Health(), 20);
    EXPECT_EQ(back.Health(), 100);
    // The buffs of the dome and the diver are held back as well, not just the damage.
    EXPECT_TRUE(front.BuffContainer->buffs.empty());
    EXPECT_TRUE(back.BuffContainer->buffs.empty());
}
