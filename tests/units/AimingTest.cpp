// What the aim does around the edges of a turn, an arc with no width, and effects that outlive a shot.
#include "UnitsFixture.h"
#include "battle/logic/Bullet.h"
#include "battle/units/Playback.h"
#include "battle/units/Projectiles.h"
#include "battle/units/UnitHUD.h"
#include "battle/units/VisualBuffs.h"
#include "engine/input/Input.h"
#include "foundation/Extensions.h"

#include <algorithm>
#include <glm/geometric.hpp>

using namespace unitstest;

namespace {

// Passes the turn directly in the match, without a shot, then runs half a second so the units on
// screen take in the change.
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
    // For this tap-aimed unit, a release on its own position is a tap and arms it. While it is
    // armed, the match's touch switch is off.
    sniper.Deselect({sniper.Position(), 0});
    ASSERT_TRUE(sniper.IsSelected());
    ASSERT_FALSE(scene.match->InputManager.canTouch);
    sniper.OnTurnChanged(); // disarms, and leaves the touch switch to the match for the new turn
    EXPECT_FALSE(sniper.IsSelected());
    EXPECT_FALSE(scene.match->InputManager.canTouch);
    // Armed a second time, because the direct OnTurnChanged call has just disarmed it and the real
    // turn change needs an armed unit to act on.
    sniper.Deselect({sniper.Position(), 0});
    ASSERT_TRUE(sniper.IsSelected());
    PassTurn(scene);
    EXPECT_FALSE(sniper.IsSelected());

    // The late release and the late target tap both arrive after the turn has passed. Neither may
    // queue a command, so the simulation stays empty and idle and the enemy keeps its 100 health.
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
    // The limit itself counts as too short: a pull must be longer than 0.5 to fire.
    scene.Pull(heli, at + glm::vec2(0, -0.5f)); // exactly 0.5: not enough power
    scene.harness.Step();
    EXPECT_EQ(scene.match->VisualSimulation->ActiveCommand(), nullptr);
    // Pulled down and to the left at 30 degrees: the lines go up and to the right, 40, 30 and 20.
    scene.Pull(heli, at - glm::vec2(std::cos(0.5236f), std::sin(0.5236f)) * 2.0f);
    scene.harness.Step();
    // The cast gives null both when nothing is playing and when another kind of command is, so the
    // one assertion covers both.
    auto* step = dynamic_cast<Visual::BulletVisuals::VolleyPlayback*>(scene.match->VisualSimulation->ActiveCommand());
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->Bullets.size(), 3u);
    // Measures the line from the logic's own start and end points, in degrees counted
    // anticlockwise from the right; 57.29578 turns radians into degrees.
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
    // Logic positions are 10000 to a world unit, so the start is (4, 4). The ends are straight
    // below at (4, 0), on the start itself, and 3 units to the left as an ordinary arc. The first
    // two have no horizontal distance by which progress could be measured.
    for (glm::ivec2 end : {glm::ivec2{40000, 0}, glm::ivec2{40000, 40000}, glm::ivec2{10000, 40000}}) {
        auto bullet = std::make_shared<Logic::Bullet>("arc", glm::ivec2{40000, 40000});
        bullet->LogicalStartPosition({40000, 40000});
        bullet->LogicalEndPosition(end);
        bullet->LogicalDestroyPosition(end);
        engine::Object* made = engine::ObjectFiles::Instantiate("templates/units/projectiles/mortar.json", nullptr);
        ASSERT_NE(made, nullptr);
        // Ties the visual bullet to the logic bullet it follows. The handle doesn't keep the
        // object alive, which is what lets Gone be checked after landing.
        Visual::Flight flight{made->GetComponent<Visual::Bullet>()->GetHandle<Visual::Bullet>(),
                              made->GetComponent<Visual::Bullet>()->State(), bullet};
        std::vector<glm::vec2> shot, destroyed;
        // Subscribed before Shoot, which raises the shot event during the call: it is checked
        // below before any frame has run.
        flight.bullet->OnShootEvent.Subscribe([&](const ItemSpawnData& at) { shot.push_back(at.position); });
        flight.bullet->OnDestroyEvent.Subscribe([&](const ItemSpawnData& at) { destroyed.push_back(at.position); });
        flight.bullet->Shoot(bullet, -1, 0, -1);
        EXPECT_EQ(shot, std::vector<glm::vec2>{glm::vec2(4, 4)});
        int frames = 0;
        // Move advances the flight and returns true on arrival. The limit of 600 frames turns an
        // arc that never lands into a failure instead of an endless loop.
        while (!flight.Move() && frames < 600) {
            scene.harness.Step();
            ++frames;
        }
        EXPECT_LT(frames, 600) << "from (4, 4) to (" << end.x / 10000 << ", " << end.y / 10000 << ")";
        ASSERT_EQ(destroyed.size(), 1u) << "raised once, on arrival";
        // The last move may stop a little off the exact end, so anything within half a world unit
        // passes.
        EXPECT_LT(glm::length(destroyed[0] - glm::vec2(end) / 10000.0f), 0.5f);
        // The object is looked for one frame after arrival, not in the frame that raised the
        // event.
        scene.harness.Step();
        EXPECT_TRUE(flight.Gone());
    }
}

TEST(Projectiles, AnExplosionIsACopyAtItsPointScaledByItsRadius) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    engine::Object* made = Visual::ExplosionAnimationController::MakeExplosion(
        engine::AssetRef{"templates/effects/explosion-big.json", {}}, {3, 2}, 2, 1);
    ASSERT_NE(made, nullptr);
    // The conversions to two dimensions leave depth out of the comparison. The radius of 2 becomes
    // a scale of 2 on both axes.
    EXPECT_EQ(glm::vec2(made->transform.Position()), glm::vec2(3, 2));
    EXPECT_EQ(glm::vec2(made->transform.LocalScale()), glm::vec2(2, 2));
    // An empty asset reference makes no explosion and returns null, so a caller has to allow for
    // that.
    EXPECT_EQ(Visual::ExplosionAnimationController::MakeExplosion({}, {0, 0}, 1, 1), nullptr);
}

TEST(Aiming, AnArmedTapUnitPosesAimingAndOnlyThePrimaryPointerPicksItsTarget) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Sniper", 5, 3}}, {{"Gunner", 5, 3}}));
    scene.TurnOf(scene.players[0]);
    auto& sniper = dynamic_cast<Visual::SelectableUnit&>(UnitsScene::Scene(scene.players[0]));
    ASSERT_TRUE(sniper.Animator);
    sniper.Deselect({sniper.Position(), 0});
    ASSERT_TRUE(sniper.IsSelected());
    EXPECT_TRUE(sniper.Animator->GetBool("Aiming"));

    // A second finger lands on the enemy: nothing is picked.
    const glm::vec2 enemy = engine::Camera::Main()->WorldToScreen(UnitsScene::Scene(scene.opponents[0]).Position());
    // Pointer 1 is the second finger. It touches the same spot that works below, so only the
    // pointer differs between the two attempts.
    engine::Input::InjectPress(enemy, 1);
    scene.harness.Step();
    EXPECT_TRUE(sniper.IsSelected());
    EXPECT_EQ(scene.match->VisualSimulation->ActiveCommand(), nullptr);
    // Lifted before the real tap, so that the second finger isn't still down when the primary one
    // presses.
    engine::Input::InjectRelease(enemy, 1);
    scene.harness.Step();

    scene.harness.PressAt(enemy);
    scene.harness.Step();
    // Press and release fall in separate frames, so the input sees a whole tap. It fires the shot,
    // which disarms the unit and ends its aiming pose.
    scene.harness.ReleaseAt(enemy);
    scene.harness.Step();
    EXPECT_FALSE(sniper.IsSelected());
    EXPECT_FALSE(sniper.Animator->GetBool("Aiming"));
    EXPECT_NE(scene.match->VisualSimulation->ActiveCommand(), nullptr);
    EXPECT_TRUE(scene.PlayOut());
}

TEST(UnitHUD, ChangeColorPaintsTheNumbersAndTheirIconsInTheTeamColour) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Gunner", 5, 3}}, {{"Gunner", 5, 3}}));
    // One unit from each side, so both team colours are tried.
    for (auto* data : {scene.players[0], scene.opponents[0]}) {
        auto& hud = *UnitsScene::Scene(data).HUD;
        ASSERT_TRUE(hud.unitHealthIcon && hud.unitShieldIcon && hud.healthText && hud.shieldText);
        hud.ChangeColor();
        const engine::Color team = Extensions::GetColor(data->Team());
        for (engine::Color c : {hud.healthText->GetColor(), hud.shieldText->GetColor(), hud.unitHealthIcon->GetColor(),
                                hud.unitShieldIcon->GetColor()})
            EXPECT_TRUE(c == team);
    }
    // Without this, the loop above would also pass if both teams shared one colour.
    EXPECT_FALSE(Extensions::GetColor(Team::Player) == Extensions::GetColor(Team::Opponent));
}

TEST(StatusEffects, AWreckBurnsWhereItStandsAndATrenchAlsoAWorldUnitHigher) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Gunner", 5, 3}}, {{"Tank", 1, 1}, {"Trench", 2, 3}, {"Gunner", 4, 5}}));
    std::vector<glm::vec2> expected;
    for (auto* unit : scene.opponents) {
        auto& shown = UnitsScene::Scene(unit);
        // Equipment burns where it stands, which covers the tank and the trench; the trench then
        // adds a second point 1 unit up. The gunner adds none, so three points are expected.
        if (unit->LogicUnit->UnitType == Logic::UnitType::Equipment) expected.push_back(shown.Position());
        if (unit->LogicUnit->UnitName == "Trench") expected.push_back(shown.Position() + glm::vec2(0, 1));
        // Raises the death event directly with an empty hit, so no shot is needed and the effects
        // of dying are tested alone.
        shown.OnDieAction.Invoke(Logic::HitResult{});
    }
    scene.harness.StepSeconds(1);
    std::vector<glm::vec2> fires;
    // The fires are roots of the scene and not children of the units, so they don't depend on the
    // unit that lit them.
    for (const auto& root : engine::Runtime::Main().ActiveScene().Roots())
        if (root->Name() == "Fire") fires.push_back(root->transform.Position());
    ASSERT_EQ(fires.size(), 3u) << "the tank's, the trench's two, and none for the soldier";
    const auto near = [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 0.01f; };
    // The order of the roots doesn't matter: each expected point needs a fire within 0.01.
    // Together with the count of three, this leaves no room for a stray one.
    for (glm::vec2 at : expected)
        EXPECT_TRUE(std::any_of(fires.begin(), fires.end(), [&](glm::vec2 f) { return near(f, at); }))
            << at.x << "," << at.y;
}

TEST(StatusEffects, ADiversBombGoesOffAtTheFourthTurnChangeAndShowsWhatTheLogicDealt) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Diver", 5, 3}}, {{"Gunner", 5, 3}}));
    auto* target = scene.opponents[0];
    scene.TapThenTap(scene.players[0], UnitsScene::Scene(target).Position());
    auto& diver = UnitsScene::Scene(scene.players[0]);
    const glm::vec2 home = diver.Position();
    ASSERT_TRUE(diver.HUD);
    // Stops midway through the dive, once the diver has left its place by more than half a unit,
    // since the panel has to be checked while it is moving.
    ASSERT_TRUE(scene.harness.StepUntil([&] { return glm::distance(diver.Position(), home) > 0.5f; }));
    EXPECT_TRUE(diver.HUD->GetObject().ActiveSelf()) << "the diver keeps its panel while it dives";
    ASSERT_TRUE(scene.PlayOut());
    auto& shown = UnitsScene::Scene(target);
    // The dive only plants the bomb: the target carries it as a buff and still has its full 100
    // health.
    EXPECT_NE(shown.BuffContainer->HasBuff<Visual::DiverUnit::DiverBombBuff>(), nullptr);
    EXPECT_EQ(shown.Health(), 100);
    // Counted from the turn of the shot. Playing it out already passed one turn, so the difference
    // starts at 1.
    const int planted = scene.match->TurnManager.CurrentTurn() - 1; // the shot's own turn passed by itself
    // Runs for differences 1, 2 and 3, checking before each pass that nothing has gone off yet.
    // The third pass here is therefore the fourth turn change.
    while (scene.match->TurnManager.CurrentTurn() - planted < 4) {
        EXPECT_EQ(shown.Health(), 100) << "turn change " << scene.match->TurnManager.CurrentTurn() - planted;
        PassTurn(scene);
    }
    // The bomb takes 60 of the 100. The logic's health and the shown health are checked apart,
    // because the display must follow what the logic dealt.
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
    // Two separate pairs, each a tower with a soldier in the next cell: the electric tower marks
    // the gunner and the dome the sniper. The indexes below follow this order.
    ASSERT_TRUE(scene.Open({{"ElectricTower", 3, 3}, {"Gunner", 3, 4}, {"IronDome", 0, 3}, {"Sniper", 0, 4}},
                           {{"Gunner", 5, 3}}));
    auto& gunner = UnitsScene::Scene(scene.players[1]);
    auto& sniper = UnitsScene::Scene(scene.players[3]);
    ASSERT_NE(gunner.BuffContainer->HasBuff<Visual::ElectricTowerUnit::DamageBuff>(), nullptr);
    ASSERT_NE(sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>(), nullptr);
    EXPECT_TRUE(gunner.HUD->damageElectricBuffImage->ActiveSelf());
    // The sniper has a buff too, but from the dome, so the electric icon must stay hidden.
    EXPECT_FALSE(sniper.HUD->damageElectricBuffImage->ActiveSelf());

    // A hit the sniper survives flashes the dome's shield over it.
    Logic::HitResult graze(true, {}, scene.players[3], Logic::HitTypes::Body, {}, 10, 90, Logic::BulletType::Ground,
                           {});
    // GetHit is a task that plays over several frames, so the unit has to start it; the shield is
    // already showing before the next step.
    sniper.StartTask(sniper.GetHit(graze));
    // Keeps its own handle to the shield, so the test can still ask about it once the buff that
    // owns it is gone.
    auto shield = sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>()->shield;
    ASSERT_TRUE(shield);
    EXPECT_TRUE(shield->ActiveSelf());
    scene.harness.StepSeconds(0.75f);
    EXPECT_FALSE(shield->ActiveSelf());

    Logic::HitResult fatal;
    // Indexes 0 and 2 are the two towers. Their deaths are played on the visual units with an
    // empty hit, and one frame later both neighbours have lost their buffs.
    for (int tower : {0, 2}) {
        auto& unit = UnitsScene::Scene(scene.players[static_cast<std::size_t>(tower)]);
        unit.StartTask(unit.Die(fatal));
    }
    scene.harness.Step();
    EXPECT_EQ(gunner.BuffContainer->HasBuff<Visual::ElectricTowerUnit::DamageBuff>(), nullptr);
    EXPECT_EQ(sniper.BuffContainer->HasBuff<Visual::IronDomeUnit::ShieldBuff>(), nullptr);
    EXPECT_FALSE(gunner.HUD->damageElectricBuffImage->ActiveSelf());
    // The shield's object is checked a frame after its buff went, when the handle must read as
    // empty.
    scene.harness.Step();
    EXPECT_FALSE(shield) << "the shield goes with its buff";
}

} // namespace
