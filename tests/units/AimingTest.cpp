// What the aim does around the edges of a turn, an arc with no width, and effects that outlive a shot.
#include "UnitsFixture.h"
#include "battle/logic/Bullet.h"
#include "battle/units/Playback.h"
#include "battle/units/Projectiles.h"
#include "battle/units/UnitHUD.h"
#include "battle/units/VisualBuffs.h"

using namespace unitstest;

namespace {

void PassTurn(UnitsScene& scene) {
    scene.match->TurnManager.ChangeCurrentTeam();
    scene.harness.StepSeconds(0.5f);
}

TEST(Aiming, APullOrAnArmedUnitLeftWhenTheTurnPassesSendsNothing) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Gunner", 5, 3}, {"Sniper", 5, 5}}, {{"Gunner", 5, 3}}));
    auto& gunner = UnitsScene::Scene(scene.players[0]);
    auto& sniper = dynamic_cast<Visual::SelectableUnit&>(UnitsScene::Scene(scene.players[1]));

    // The gunner is pulled far enough, the sniper armed, and the turn passes before either lets go.
    gunner.Select({gunner.Position(), 0});
    gunner.Drag({gunner.Position() - glm::vec2(2, 0), 2});
    sniper.Deselect({sniper.Position(), 0});
    ASSERT_TRUE(sniper.IsSelected());
    ASSERT_FALSE(scene.match->InputManager.canTouch);
    PassTurn(scene);
    EXPECT_FALSE(sniper.IsSelected());

    gunner.Deselect({gunner.Position() - glm::vec2(2, 0), 2});
    sniper.Press(UnitsScene::Scene(scene.opponents[0]).Position());
    scene.harness.Step();
    EXPECT_EQ(scene.match->VisualSimulation->Count(), 0u);
    EXPECT_FALSE(scene.match->VisualSimulation->IsExecuting);
    EXPECT_EQ(scene.opponents[0]->LogicUnit->Health(), 100);
}

TEST(Aiming, AShortPullSendsNothingAndAFarOneShootsTheWayOppositeThePull) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Helicopter", 5, 3}}, {{"Gunner", 5, 3}}));
    auto* heli = scene.players[0];
    auto& unit = UnitsScene::Scene(heli);
    const glm::vec2 at = unit.Position();
    scene.Pull(heli, at + glm::vec2(0, -0.5f)); // exactly 0.5: not enough power
    scene.harness.Step();
    EXPECT_EQ(scene.match->VisualSimulation->ActiveCommand(), nullptr);
    // Pulled down and to the left at 30 degrees: the lines go up and to the right, 40, 30 and 20.
    scene.Pull(heli, at - glm::vec2(std::cos(0.5236f), std::sin(0.5236f)) * 2.0f);
    scene.harness.Step();
    auto* step = dynamic_cast<Visual::BulletVisuals::VolleyPlayback*>(scene.match->VisualSimulation->ActiveCommand());
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->Bullets.size(), 3u);
    const auto angle = [](const Logic::Bullet& b) {
        const glm::vec2 d = glm::vec2(b.LogicalEndPosition() - b.LogicalStartPosition());
        return std::atan2(d.y, d.x) * 57.29578f;
    };
    EXPECT_NEAR(angle(*step->Bullets[0]), 40, 0.5);
    EXPECT_NEAR(angle(*step->Bullets[1]), 30, 0.5);
    EXPECT_NEAR(angle(*step->Bullets[2]), 20, 0.5);
    EXPECT_TRUE(scene.PlayOut());
}

TEST(Projectiles, AnArcWhoseEndIsStraightBelowItsStartLands) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    for (glm::ivec2 end : {glm::ivec2{40000, 0}, glm::ivec2{40000, 40000}, glm::ivec2{10000, 40000}}) {
        auto bullet = std::make_shared<Logic::Bullet>("arc", glm::ivec2{40000, 40000});
        bullet->LogicalStartPosition({40000, 40000});
        bullet->LogicalEndPosition(end);
        bullet->LogicalDestroyPosition(end);
        engine::Object* made = engine::ObjectFiles::Instantiate("templates/units/projectiles/mortar.json", nullptr);
        ASSERT_NE(made, nullptr);
        Visual::Flight flight{made->GetComponent<Visual::Bullet>()->GetHandle<Visual::Bullet>(),
                              made->GetComponent<Visual::Bullet>()->State(), bullet};
        flight.bullet->Shoot(bullet, -1, 0, -1);
        int frames = 0;
        while (!flight.Move() && frames < 600) {
            scene.harness.Step();
            ++frames;
        }
        EXPECT_LT(frames, 600) << "from (4, 4) to (" << end.x / 10000 << ", " << end.y / 10000 << ")";
        scene.harness.Step();
        EXPECT_TRUE(flight.Gone());
    }
}

TEST(StatusEffects, ADiversBombGoesOffAtTheFourthTurnChangeAndShowsWhatTheLogicDealt) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Diver", 5, 3}}, {{"Gunner", 5, 3}}));
    auto* target = scene.opponents[0];
    scene.TapThenTap(scene.players[0], UnitsScene::Scene(target).Position());
    ASSERT_TRUE(scene.PlayOut());
    auto& shown = UnitsScene::Scene(target);
    EXPECT_NE(shown.BuffContainer->HasBuff<Visual::DiverUnit::DiverBombBuff>(), nullptr);
    EXPECT_EQ(shown.Health(), 100);
    const int planted = scene.match->TurnManager.CurrentTurn() - 1; // the shot's own turn passed by itself
    while (scene.match->TurnManager.CurrentTurn() - planted < 4) {
        EXPECT_EQ(shown.Health(), 100) << "turn change " << scene.match->TurnManager.CurrentTurn() - planted;
        PassTurn(scene);
    }
    EXPECT_EQ(target->LogicUnit->Health(), 40);
    EXPECT_EQ(shown.Health(), 40);
    EXPECT_EQ(shown.BuffContainer->HasBuff<Visual::DiverUnit::DiverBombBuff>(), nullptr);
}

} // namespace

namespace {

TEST(StatusEffects, TowersMarkTheirNeighboursUntilTheyFall) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"ElectricTower", 3, 3}, {"Gunner", 3, 4}, {"IronDome", 0, 3}, {"Sniper", 0, 4}},
                           {{"Gunner", 5, 3}}));
    auto& gunner = UnitsScene::Scene(scene.players[1]);
    auto& sniper = UnitsScene::Scene(scene.players[3]);
    ASSERT_NE(gunner.BuffContainer->HasBuff<Visual::ElectricTowerUnit::DamageBuff>(), nullptr);
    ASSERT_NE(sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>(), nullptr);
    EXPECT_TRUE(gunner.HUD->damageElectricBuffImage->ActiveSelf());
    EXPECT_FALSE(sniper.HUD->damageElectricBuffImage->ActiveSelf());

    // A hit the sniper survives flashes the dome's shield over it.
    Logic::HitResult graze(true, {}, scene.players[3], Logic::HitTypes::Body, {}, 10, 90, Logic::BulletType::Ground,
                           {});
    sniper.StartTask(sniper.GetHit(graze));
    auto shield = sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>()->shield;
    ASSERT_TRUE(shield);
    EXPECT_TRUE(shield->ActiveSelf());
    scene.harness.StepSeconds(0.75f);
    EXPECT_FALSE(shield->ActiveSelf());

    Logic::HitResult fatal;
    for (int tower : {0, 2}) {
        auto& unit = UnitsScene::Scene(scene.players[static_cast<std::size_t>(tower)]);
        unit.StartTask(unit.Die(fatal));
    }
    scene.harness.Step();
    EXPECT_EQ(gunner.BuffContainer->HasBuff<Visual::ElectricTowerUnit::DamageBuff>(), nullptr);
    EXPECT_EQ(sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>(), nullptr);
    EXPECT_FALSE(gunner.HUD->damageElectricBuffImage->ActiveSelf());
    scene.harness.Step();
    EXPECT_FALSE(shield) << "the shield goes with its buff";
}

} // namespace
