// Bombs, debuffs, tower auras, the trench's battery and the container's walk.
#include "battle/logic/Buffs.h"

#include "BattleFixture.h"
#include "battle/logic/ShieldBuff.h"
#include "battle/logic/Shots.h"

namespace Shots = Logic::Shots;

using BuffRules = BattleTest;

// Two bombs from one diver stay separate buffs with separate counts; the second neither replaces
// the first nor restarts it.
TEST_F(BuffRules, BombsStackAndEachGoesOffOnItsOwnCount) {
    TestMatch match;
    auto& diver =
        match.Add<Logic::Diver>(Team::Player, 0, 0, 100, 10, [](Logic::DiverBalance& b) { b.TurnsToExplode = 2; });
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    Shots::Diver(match, diver.EntityID, target.EntityID);
    match.PassTurn();
    Shots::Diver(match, diver.EntityID, target.EntityID);
    // Health is read before each turn passes. The first bomb has already used one of its two
    // turns, so it goes off in the first round (100 to 90), the second bomb a round later (90 to
    // 80), and the last round changes nothing.
    const int expected[] = {100, 90, 80, 80};
    for (int health : expected) {
        EXPECT_EQ(target.Health(), health);
        match.PassTurn();
    }
    EXPECT_TRUE(target.BuffContainer->buffs.empty());
}

// The bomb and the debuff both end on the same turn change. The container has to survive a buff
// that removes itself during the walk and still give the next one its turn; otherwise the damage
// reduction would stay at 10.
TEST_F(BuffRules, ABombThatRemovesItselfLetsTheOtherBuffsTurn) {
    TestMatch match;
    auto& diver =
        match.Add<Logic::Diver>(Team::Player, 0, 0, 100, 10, [](Logic::DiverBalance& b) { b.TurnsToExplode = 1; });
    auto& dome = match.Add<Logic::IronDome>(Team::Player, 1, 0, 100, 10,
                                            [](Logic::IronDomeBalance& b) { b.DamageDebuffTurns = 1; });
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    Shots::Diver(match, diver.EntityID, target.EntityID);
    Shots::IronDome(match, dome.EntityID, target.Position);
    EXPECT_EQ(target.Stats.damageReduction, 10);
    match.PassTurn();
    // The bomb takes 10 and the dome's own shot accounts for the other 10.
    EXPECT_EQ(target.Health(), 80);
    EXPECT_EQ(target.Stats.damageReduction, 0);
    EXPECT_TRUE(target.BuffContainer->buffs.empty());
}

// Both bombs go off in one turn change. The first deals 50 to a unit with 40 health and kills it,
// so the second finds a dead target and must not raise the event again.
TEST_F(BuffRules, ABombOnTheDeadDoesNotReportTheDeathAgain) {
    TestMatch match;
    auto& diver =
        match.Add<Logic::Diver>(Team::Player, 0, 0, 100, 50, [](Logic::DiverBalance& b) { b.TurnsToExplode = 1; });
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 40, 10);
    Shots::Diver(match, diver.EntityID, target.EntityID);
    Shots::Diver(match, diver.EntityID, target.EntityID);
    int deaths = 0;
    // The event is static and outlives the match. The handler holds a reference to a local
    // counter, so it has to be unsubscribed before the test returns, or a death in a later test
    // would write through a dangling reference.
    const auto sub = Logic::Unit::OnUnitDied.Subscribe([&](const Logic::HitResult&) { ++deaths; });
    match.PassTurn();
    Logic::Unit::OnUnitDied.Unsubscribe(sub);
    EXPECT_TRUE(target.IsDead());
    EXPECT_EQ(deaths, 1);
}

TEST_F(BuffRules, ADebuffOutlivesItsDomeAndRestoresTheDamage) {
    TestMatch match;
    auto& dome = match.Add<Logic::IronDome>(Team::Player, 0, 0, 100, 12,
                                            [](Logic::IronDomeBalance& b) { b.DamageDebuffTurns = 2; });
    auto& target = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 30);
    Shots::IronDome(match, dome.EntityID, target.Position);
    // Health is set directly, without a hit. The debuff sits on the target and must go on counting
    // whatever becomes of the dome.
    dome.Health(0);
    // The reduction equals the dome's damage: 30 - 12 = 18.
    EXPECT_EQ(target.GetDamage(dome, false).PureDamage, 18);
    match.PassTurn();
    EXPECT_EQ(target.Stats.damageReduction, 12);
    match.PassTurn();
    EXPECT_EQ(target.Stats.damageReduction, 0);
}

// The tower at (2, 2) and the dome at (2, 3) each reach the eight cells around them, diagonals
// included, on their own team's board only. The tower raises damage and makes bullets electric;
// the dome lowers the damage taken.
TEST_F(BuffRules, TowerAurasReachTheirOwnNeighboursOnceTheMatchIsSetUp) {
    TestMatch match;
    auto& tower = match.Add<Logic::ElectricTower>(Team::Player, 2, 2, 100, 10);
    auto& dome = match.Add<Logic::IronDome>(Team::Player, 2, 3, 100, 10);
    auto& machine = match.Add<Logic::MachineGunner>(Team::Player, 1, 2, 100, 10);
    auto& gunner = match.Add<Logic::Gunner>(Team::Player, 3, 3, 100, 10);
    auto& diver = match.Add<Logic::Diver>(Team::Player, 1, 1, 100, 10);
    auto& tesla = match.Add<Logic::TeslaTower>(Team::Player, 3, 1, 100, 10);
    auto& trench = match.Add<Logic::Trench>(Team::Player, 2, 1, 100, 10);
    auto& enemy = match.Add<Logic::Gunner>(Team::Opponent, 2, 3, 100, 10);
    auto& far = match.Add<Logic::Gunner>(Team::Player, 6, 6, 100, 10);
    // Auras are handed out on this event, so each unit that gives or receives one has to be on the
    // board by now.
    match.setupDone.Invoke();
    auto& late = match.Add<Logic::ElectricTower>(Team::Player, 5, 6, 100, 10); // after the set-up: no auras

    struct Case {
        Logic::Unit* unit;
        int damageBuff, takenPercent;
        bool electric;
    };
    // The 50 percent comes from the dome and reaches the machine gunner, the gunner and the tower,
    // but not the dome itself. The diver, the Tesla tower and the trench touch the electric tower
    // and still get nothing from it. The tower's own bullets are electric by kind, not through a
    // buff.
    const Case cases[] = {
        {&dome, 5, 0, true},   {&machine, 2, 50, true}, {&gunner, 5, 50, true},
        {&diver, 0, 0, false}, {&tesla, 0, 0, false},   {&trench, 0, 0, false},
        {&enemy, 0, 0, false}, {&far, 0, 0, false},     {&tower, 0, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit->UnitName + std::to_string(c.unit->EntityID));
        EXPECT_EQ(c.unit->Stats.damageBuff, c.damageBuff);
        EXPECT_EQ(c.unit->Stats.damageTakenReductionPercent, c.takenPercent);
        EXPECT_EQ(c.unit->MakeBullet()->IsType(Logic::BulletType::Electric), c.electric);
    }
    // The late tower stands right beside the far gunner, so only its late arrival explains the
    // missing buff.
    EXPECT_EQ(late.Stats.damageBuff, 0);
    EXPECT_EQ(far.Stats.damageBuff, 0);

    // A falling tower takes its auras back; a dome's shield leaves with the dome.
    tower.Health(1);
    Logic::DamageData damage(enemy.EntityID, tower.EntityID, Logic::UnitType::Human, Logic::HitTypes::Body, 10, {}, {});
    // With health at 1, a hit of 10 is sure to kill. The fall has to go through GetHit, as that is
    // the path on which the tower gives up its auras.
    tower.GetHit({nullptr, match.GetUnitData(tower.EntityID), damage, tower.Position, Logic::BulletType::Ground});
    EXPECT_EQ(gunner.Stats.damageBuff, 0);
    EXPECT_FALSE(gunner.MakeBullet()->IsType(Logic::BulletType::Electric));
    // The dome still stands, so its share stays although the tower's is gone.
    EXPECT_EQ(gunner.Stats.damageTakenReductionPercent, 50);
}

// The gunner stands between two towers and holds a single damage buff, the first tower's. A second
// buff of the same kind does not add to it.
TEST_F(BuffRules, TwoTowersLeaveOneBuffAndTheSecondTakesNothingBack) {
    TestMatch match;
    auto& first = match.Add<Logic::ElectricTower>(Team::Player, 1, 1, 100, 10);
    auto& second = match.Add<Logic::ElectricTower>(Team::Player, 3, 1, 100, 20);
    auto& gunner = match.Add<Logic::Gunner>(Team::Player, 2, 1, 100, 10);
    match.setupDone.Invoke();
    EXPECT_EQ(gunner.Stats.damageBuff, 5);
    EXPECT_EQ(gunner.BuffContainer->buffs.size(), 1u);
    // The second tower still lists a buff of its own, although the gunner's container holds just
    // one. Taking it back when this tower falls must leave the first tower's 5 alone.
    EXPECT_EQ(second.buffs.size(), 1u);
    second.Health(1);
    Logic::DamageData damage(0, second.EntityID, Logic::UnitType::Human, Logic::HitTypes::Body, 10, {}, {});
    second.GetHit({nullptr, match.GetUnitData(second.EntityID), damage, second.Position, Logic::BulletType::Ground});
    EXPECT_EQ(gunner.Stats.damageBuff, 5); // the first tower's buff stays
    (void)first;
}

// The threshold is half of 100 health, so 50 pure damage within one turn earns a battery. The hit
// that reaches it reports itself as a perfect shot.
TEST_F(BuffRules, ATrenchTurnsEachHalfOfItsHealthTakenIntoABattery) {
    TestMatch match;
    auto& trench = match.Add<Logic::Trench>(Team::Player, 0, 0, 100, 10);
    auto& shooter = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    const auto hit = [&](int pure) {
        Logic::DamageData damage(shooter.EntityID, trench.EntityID, Logic::UnitType::Human, Logic::HitTypes::Body, pure,
                                 {}, {});
        return trench.GetHit({match.GetUnitData(shooter.EntityID), match.GetUnitData(trench.EntityID), damage,
                              trench.Position, Logic::BulletType::Ground});
    };
    trench.Stats.damageTakenReductionPercent = 50; // the sum counts pure damage, before reductions
    EXPECT_FALSE(hit(30).IsPerfectShot);
    // In a dry run this hit would bring the sum to 60 and pass the threshold, yet it must neither
    // report a perfect shot nor add to the sum.
    match.simulation.IgnoreSimulation = true;
    EXPECT_FALSE(hit(30).IsPerfectShot);
    match.simulation.IgnoreSimulation = false;
    EXPECT_EQ(trench.overallDamage, 30);
    // 30 + 20 = 50 reaches the threshold exactly, and that is enough. The sum then starts again
    // from zero.
    EXPECT_TRUE(hit(20).IsPerfectShot);
    EXPECT_EQ(match.player.Battery(), 1);
    EXPECT_EQ(trench.overallDamage, 0);
    hit(40);
    match.PassTurn(); // a turn change starts the count again
    EXPECT_EQ(trench.overallDamage, 0);
}

TEST_F(BuffRules, RpgDamageIsDoubledAgainstEquipment) {
    TestMatch match;
    auto& rpg = match.Add<Logic::RPGMan>(Team::Player, 0, 0, 100, 15);
    auto& soldier = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 100, 10);
    // The type is set by hand because the fixture fills in nothing but the circles of a new
    // balance entry.
    auto& tank =
        match.Add<Logic::Tank>(Team::Opponent, 1, 0, 100, 10, [](auto& b) { b.unitType = Logic::UnitType::Equipment; });
    EXPECT_EQ(rpg.GetDamage(soldier, false).PureDamage, 15);
    EXPECT_EQ(rpg.GetDamage(tank, false).PureDamage, 30);
    // The flag doubles the damage once more, on top of the doubling for equipment: 15 * 2 * 2 =
    // 60.
    EXPECT_EQ(rpg.GetDamage(tank, true).PureDamage, 60);
}

TEST_F(BuffRules, ADryRunAddsAndRemovesNothing) {
    TestMatch match;
    auto& unit = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    // The test keeps its own pointer because removal names the buff by address. It is added before
    // the dry run begins, so there is something real to remove.
    auto buff = std::make_shared<Logic::ElectricTower::DamageBuff>(4);
    unit.BuffContainer->AddBuff(buff, nullptr);
    match.simulation.IgnoreSimulation = true;
    // Both calls have to check the flag themselves. If either went through, the computer
    // opponent's trial shots would change the real units.
    unit.BuffContainer->AddBuff(std::make_shared<Logic::Diver::DiverBombBuff>(), nullptr);
    unit.BuffContainer->RemoveBuff(buff.get(), nullptr);
    match.simulation.IgnoreSimulation = false;
    EXPECT_EQ(unit.BuffContainer->buffs.size(), 1u);
    EXPECT_EQ(unit.Stats.damageBuff, 4);
}

// A second cast while the shield is up keeps the old strength of 30, not 50, and only sets the
// count back to two turns.
TEST_F(BuffRules, AShieldLastsItsTurnsAndARecastOnlyRestartsTheCount) {
    TestMatch match;
    auto& unit = match.Add<Logic::Gunner>(Team::Player, 0, 0, 100, 10);
    unit.BuffContainer->AddBuff(std::make_shared<SpellSystem::ShieldLogicBuff>(30, 2), nullptr);
    match.PassTurn();
    unit.BuffContainer->AddBuff(std::make_shared<SpellSystem::ShieldLogicBuff>(50, 2), nullptr);
    // The first shield had one turn left when it was recast. Without the restart it would be gone
    // after the first round here, so the second 30 is the proof that the count began again.
    const int expected[] = {30, 30, 0};
    for (int shield : expected) {
        EXPECT_EQ(unit.Stats.shield, shield);
        match.PassTurn();
    }
}

TEST_F(BuffRules, ABombThatKillsAtATurnChangeCountsADeath) {
    TestMatch match;
    auto& diver =
        match.Add<Logic::Diver>(Team::Player, 0, 0, 100, 50, [](Logic::DiverBalance& b) { b.TurnsToExplode = 1; });
    auto& last = match.Add<Logic::Gunner>(Team::Opponent, 0, 0, 40, 10);
    Shots::Diver(match, diver.EntityID, last.EntityID);
    // The bomb is attached but has not gone off, so nothing has died yet.
    EXPECT_EQ(match.simulation.DeathCount, 0);
    match.PassTurn();
    // No StartSimulate call is involved: the death comes from a turn hook, and the simulation has
    // to count it all the same.
    EXPECT_EQ(match.simulation.DeathCount, 1);
    EXPECT_TRUE(match.opponent.Deck()[0]->IsDead());
}
