// Lattice snapping, the straight shot and the area strike.
#include "BattleFixture.h"
#include "battle/logic/Bullet.h"
#include "battle/logic/BulletStrategies.h"

using Logic::bulletLogics::BulletStrategies;

using Strategies = BattleTest;

// Checks where shots end and whom they hit, in logic units of 10000 to a cell. The first test
// calls the lattice helpers directly. The others put one strategy into a bullet's ShootAction;
// Shoot runs it, and hits, end positions and health are read afterwards. Units are placed by
// column and row, with the opposing board mirrored.
TEST_F(Strategies, AimedPointsSnapToTheHalfCellLattice) {
    // The step is 5000 and a positive remainder of 2500 or more goes up: 12499 gives 10000, 12500
    // gives 15000. The negative cases drop toward zero instead, so -8000 gives -5000 although
    // -10000 is nearer.
    const std::pair<int, int> cases[] = {{12499, 10000}, {12500, 15000}, {14999, 15000}, {7000, 5000},
                                         {-7000, -5000}, {-8000, -5000}, {0, 0},         {2500, 5000}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BulletStrategies::FixTarget({in, in}), glm::ivec2(out, out)) << in;
    EXPECT_EQ(BulletStrategies::RoundToGrid({1.25f, 0.7499f}), glm::ivec2(15000, 5000));
    Balance().outOfDistanceRange = 100000;
    EXPECT_EQ(BulletStrategies::GetOutBoundDistance({0, 0}, {0.6f, 0.8f}), glm::ivec2(60000, 80000));
}

TEST_F(Strategies, AStraightShotPassesTheDeadAndStopsAtTheFirstLiveEnemy) {
    TestMatch match;
    auto& shooter = match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 10);
    // Because the boards mirror each other, a higher opposing column stands nearer the shooter:
    // the shot meets column 6 first, then column 4, and column 0 lies behind both.
    auto& dead = match.Add<Logic::Gunner>(Team::Opponent, 6, 3, 100, 10);
    auto& live = match.Add<Logic::Gunner>(Team::Opponent, 4, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Opponent, 0, 3, 100, 10);
    dead.Health(0);
    auto bullet = shooter.MakeBullet();
    bullet->ShootAction = [](Logic::Bullet& b, std::vector<Logic::HitResult>& hits) {
        BulletStrategies::DirectionBulletAction({1, 0}, b, false, false, hits);
    };
    bullet->Shoot(shooter.Position, &shooter, 1);
    ASSERT_EQ(bullet->hittedUnits.size(), 1u);
    EXPECT_EQ(bullet->hittedUnits[0].DamageData.TargetID, live.EntityID);
    // The shot ends where it meets the target, 3000 short of the unit's position, not at its
    // centre.
    EXPECT_EQ(bullet->LogicalEndPosition(), glm::ivec2(live.Position.x - 3000, live.Position.y));
    EXPECT_EQ(bullet->VisualEndPosition(), glm::vec2(static_cast<float>(live.Position.x - 3000) / L, 3.5f));
    EXPECT_EQ(live.Health(), 90);
}

TEST_F(Strategies, AShotThroughOwnUnitsOnlyFliesOutOfRange) {
    TestMatch match;
    auto& shooter = match.Add<Logic::Gunner>(Team::Player, 0, 3, 100, 10);
    match.Add<Logic::Gunner>(Team::Player, 4, 3, 100, 10);
    auto bullet = shooter.MakeBullet();
    bullet->ShootAction = [](Logic::Bullet& b, std::vector<Logic::HitResult>& hits) {
        BulletStrategies::DirectionBulletAction({1, 0}, b, true, false, hits);
    };
    bullet->Shoot(shooter.Position, &shooter, 1);
    EXPECT_TRUE(bullet->hittedUnits.empty());
    EXPECT_EQ(bullet->LogicalEndPosition(), shooter.Position + glm::ivec2(Balance().outOfDistanceRange, 0));
}

TEST_F(Strategies, AHeadCircleCountsAsAHeadShotOnlyWhenTheShotAllowsIt) {
    for (bool canHead : {false, true}) {
        TestMatch match;
        auto& shooter = match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 10);
        // The head is the only circle, so a shot that may not score heads must still land and
        // count as a body hit: 10 damage leaves 90, the doubled 20 leaves 80.
        auto& target = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10, [](Logic::GunnerBalance& b) {
            b.colliders = {{{0, 0}, 2000, RaycastSystem::ColliderType::Head}};
        });
        auto bullet = shooter.MakeBullet();
        bullet->ShootAction = [canHead](Logic::Bullet& b, std::vector<Logic::HitResult>& hits) {
            BulletStrategies::DirectionBulletAction({1, 0}, b, canHead, false, hits);
        };
        bullet->Shoot(shooter.Position, &shooter, 1);
        ASSERT_EQ(bullet->hittedUnits.size(), 1u);
        EXPECT_EQ(bullet->hittedUnits[0].HitType, canHead ? Logic::HitTypes::Head : Logic::HitTypes::Body);
        EXPECT_EQ(target.Health(), canHead ? 80 : 90);
    }
}

TEST_F(Strategies, AnAreaStrikeHitsTheLiveEnemiesInRangeInDeckOrder) {
    Balance().explotionRadius = 10000;
    TestMatch match;
    auto& shooter = match.Add<Logic::Mortar>(Team::Player, 0, 0, 100, 10);
    auto& edge = match.Add<Logic::Gunner>(Team::Opponent, 3, 4, 100, 10);   // exactly 10000 away
    auto& centre = match.Add<Logic::Gunner>(Team::Opponent, 3, 3, 100, 10); // the strike point
    // One row below the strike point, so also within range; only its zero health keeps it out of
    // the hits.
    auto& dead = match.Add<Logic::Gunner>(Team::Opponent, 3, 2, 100, 10);
    dead.Health(0);
    match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 10); // own units are never hit
    const glm::ivec2 point = centre.Position;
    const auto strike = [&](glm::ivec2 at, int maxHits) {
        auto bullet = shooter.MakeBullet();
        // The returned bullet still holds this action after strike has ended, so the parameters at
        // and maxHits are captured by copy; references to them would dangle.
        bullet->ShootAction = [&, at, maxHits](Logic::Bullet& b, std::vector<Logic::HitResult>& hits) {
            BulletStrategies::TargetBulletShootAction(shooter, at, b, false, 1.0f, maxHits, hits);
        };
        bullet->Shoot(shooter.Position, &shooter, 1);
        return bullet;
    };
    auto all = strike(point, 100);
    ASSERT_EQ(all->hittedUnits.size(), 2u);
    // The edge unit was added first and is listed first, though the centre unit is nearer: hits
    // are not sorted by distance.
    EXPECT_EQ(all->hittedUnits[0].DamageData.TargetID, edge.EntityID);
    EXPECT_EQ(all->hittedUnits[1].DamageData.TargetID, centre.EntityID);
    EXPECT_EQ(all->LogicalEndPosition(), point);
    EXPECT_EQ(strike(point - glm::ivec2(0, 1), 100)->hittedUnits.size(), 1u); // the edge is now 10001 away
    // Two enemies are in range here, so the single hit comes from the maxHits limit.
    EXPECT_EQ(strike(point, 1)->hittedUnits.size(), 1u);
    EXPECT_TRUE(strike({-100000, 0}, 100)->hittedUnits.empty());
}
