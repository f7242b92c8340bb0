// Every attack fired by the gestures a player makes, from both sides, at a smooth and a crawling frame
// rate: the logic's damage and battery come out as the rules say, every hit the playback carries is shown
// exactly once, the shown health and shield end equal to the logic's, and the playback ends.
#include "UnitsFixture.h"
#include "battle/logic/Shots.h"
#include "battle/units/Playback.h"
#include "battle/units/VisualBuffs.h"

#include <functional>
#include <map>

using namespace unitstest;

namespace {

enum class Gesture { Aim, TapUnit, TapPoint };

struct Attack {
    const char* name;
    Placed shooter;            // on the shooting side
    std::vector<Placed> enemy; // on the other side; the first is aimed at
    Gesture gesture;
    int hits;                // hits the playback shows
    int battery;             // what the shooter's side earns
    std::vector<int> health; // each enemy's health afterwards, in `enemy` order; each starts with 100
    int shield = 0;          // the first enemy's shield before the shot
    int shieldAfter = 0;     // and after it
};

// Targets stand on the other board; the aim goes at the first of them (for a drag, at its centre). Every
// unit has 100 health and deals 60 (a head shot twice that, the rocket man's twice that on equipment).
const Attack Attacks[] = {
    {"Gunner", {"Gunner", 5, 3}, {{"Trench", 1, 3}}, Gesture::Aim, 1, 0, {40}},
    // A shield takes a hit whole: 60 against a shield of 30 leaves the health and no shield.
    {"Gunner against a shield", {"Gunner", 5, 3}, {{"Trench", 1, 3}}, Gesture::Aim, 1, 0, {100}, 30, 0},
    {"Sniper", {"Sniper", 5, 3}, {{"Gunner", 1, 3}}, Gesture::TapUnit, 1, 0, {0}},
    {"MachineGunner kills and hits the unit behind",
     {"MachineGunner", 5, 3},
     {{"Gunner", 1, 3}, {"Gunner", 3, 3}},
     Gesture::Aim,
     4,
     1,
     {0, 0}},
    {"ElectricTower", {"ElectricTower", 5, 2}, {{"Tank", 1, 2}}, Gesture::Aim, 1, 0, {40}},
    {"TeslaTower",
     {"TeslaTower", 5, 1},
     {{"Gunner", 1, 1}, {"Gunner", 3, 1}, {"Gunner", 5, 1}},
     Gesture::Aim,
     3,
     1,
     {40, 40, 40}},
    {"Helicopter", {"Helicopter", 5, 3}, {{"Tank", 1, 3}}, Gesture::Aim, 1, 0, {40}},
    {"Mortar", {"Mortar", 5, 3}, {{"Gunner", 2, 3}, {"Gunner", 2, 4}}, Gesture::Aim, 2, 0, {40, 40}},
    {"RPGMan destroys equipment", {"RPGMan", 5, 3}, {{"Jet", 2, 3}}, Gesture::Aim, 1, 1, {0}},
    {"Tank hits two", {"Tank", 5, 3}, {{"Gunner", 2, 3}, {"Gunner", 2, 4}}, Gesture::Aim, 2, 1, {40, 40}},
    {"OverlordTank", {"OverlordTank", 5, 3}, {{"Gunner", 5, 3}}, Gesture::Aim, 2, 0, {0}},
    {"Jet", {"Jet", 5, 3}, {{"Gunner", 2, 3}}, Gesture::TapUnit, 1, 0, {40}},
    {"RocketLauncher", {"RocketLauncher", 5, 3}, {{"Gunner", 2, 3}}, Gesture::TapPoint, 1, 0, {40}},
    {"IronDome", {"IronDome", 4, 3}, {{"Gunner", 2, 3}}, Gesture::TapPoint, 1, 0, {40}},
    {"Diver plants a bomb", {"Diver", 5, 3}, {{"Gunner", 2, 3}}, Gesture::TapUnit, 0, 0, {100}},
};

struct Case {
    const Attack* attack;
    Team side;
    float fps;
};

std::string Name(const Case& c) {
    return std::string(c.attack->name) + (c.side == Team::Player ? ", player's side, " : ", opponent's side, ") +
           std::to_string(static_cast<int>(c.fps)) + " fps";
}

void Fire(const Case& c) {
    const Attack& attack = *c.attack;
    Preferences::ResetForTests();
    UnitsScene scene(1.0f / c.fps);
    ASSERT_TRUE(scene.harness.Ready());
    std::vector<Placed> shooters{attack.shooter};
    ASSERT_TRUE(c.side == Team::Player ? scene.Open(shooters, attack.enemy) : scene.Open(attack.enemy, shooters));
    auto& own = c.side == Team::Player ? scene.players : scene.opponents;
    auto& enemies = c.side == Team::Player ? scene.opponents : scene.players;
    UniversalUnitData* shooter = own.front();

    // Every hit shown, counted per unit, and every hit the logic resolved.
    std::map<int, int> shown;
    for (auto& unit : scene.match->AllData)
        Visual::SceneUnit::Of(unit.second)
            ->OnGotHitAction.Subscribe([&shown, id = unit.first](const Logic::HitResult&) { ++shown[id]; });
    const int batteryBefore = scene.match->GetPlayerData(c.side).Battery();
    std::map<int, int> healthBefore;
    for (auto* e : enemies)
        healthBefore[e->EntityID()] = e->LogicUnit->Health();
    if (attack.shield) {
        enemies.front()->LogicUnit->Stats.shield = attack.shield;
        UnitsScene::Scene(enemies.front()).Shield(attack.shield);
    }

    const glm::vec2 target = UnitsScene::Scene(enemies.front()).Position();
    switch (attack.gesture) {
    case Gesture::Aim:
        scene.AimAt(shooter, target);
        break;
    case Gesture::TapUnit:
    case Gesture::TapPoint:
        scene.TapThenTap(shooter, target);
        break;
    }
    scene.harness.Step();
    auto* step =
        dynamic_cast<Visual::BulletVisuals::BulletVisualCommand*>(scene.match->VisualSimulation->ActiveCommand());
    ASSERT_NE(step, nullptr) << "the gesture sent no command";
    std::map<int, int> resolved; // the Diver's dive carries a record that is no hit
    if (!dynamic_cast<Visual::BulletVisuals::DiverVisualCommand*>(step))
        for (const auto& bullet : step->Bullets)
            for (const auto& hit : bullet->hittedUnits)
                ++resolved[hit.HittedUnit->EntityID()];
    ASSERT_TRUE(scene.PlayOut()) << "the playback never ends";

    EXPECT_EQ(shown, resolved) << "every hit is shown exactly once";
    int totalShown = 0;
    for (auto& [id, count] : shown)
        totalShown += count;
    EXPECT_EQ(totalShown, attack.hits);
    std::vector<int> health;
    for (auto* e : enemies) {
        EXPECT_EQ(healthBefore[e->EntityID()], 100);
        health.push_back(e->LogicUnit->Health());
    }
    EXPECT_EQ(health, attack.health);
    EXPECT_EQ(enemies.front()->LogicUnit->Stats.shield, attack.shieldAfter);
    EXPECT_EQ(scene.match->GetPlayerData(c.side).Battery() - batteryBefore, attack.battery);
    for (auto& [id, data] : scene.match->AllData) {
        auto& unit = UnitsScene::Scene(data);
        EXPECT_EQ(unit.Health(), data->LogicUnit->Health()) << data->LogicUnit->UnitName << " " << id;
        EXPECT_EQ(unit.Shield(), data->LogicUnit->Stats.shield) << data->LogicUnit->UnitName << " " << id;
    }
}

// One test per attack, each four whole scenes: the table runs side by side within the time a test has.
struct EveryAttack : ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryAttack, HitsAsTheRulesSayAndShowsEachHitOnce) {
    const Attack& attack = Attacks[GetParam()];
    for (Team side : {Team::Player, Team::Opponent})
        for (float fps : {60.0f, 5.0f}) {
            const Case c{&attack, side, fps};
            SCOPED_TRACE(Name(c));
            Fire(c);
        }
}

INSTANTIATE_TEST_SUITE_P(Attacks, EveryAttack, ::testing::Range<std::size_t>(0, std::size(Attacks)),
                         [](const auto& info) {
                             return std::string(Attacks[info.param].shooter.kind) + std::to_string(info.param);
                         });

} // namespace

namespace {

TEST(GunnerData, TheAngleDecidesHeadBodyOrMissAsTheTutorialScriptsExpect) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Gunner", 5, 5}}, {{"Gunner", 5, 5}}));
    const int shooter = scene.players[0]->EntityID();
    const struct {
        int degree;
        int hits;
        Logic::HitTypes type;
    } rows[] = {{-5, 0, {}},
                {-4, 1, Logic::HitTypes::Body},
                {0, 1, Logic::HitTypes::Body},
                {2, 1, Logic::HitTypes::Body},
                {3, 1, Logic::HitTypes::Head},
                {6, 1, Logic::HitTypes::Head},
                {7, 0, {}}};
    scene.match->LogicSimulation->IgnoreSimulation = true; // a dry run: nothing is changed
    for (const auto& row : rows) {
        const auto result = Logic::Shots::Gunner(*scene.match, shooter, row.degree);
        ASSERT_EQ(result.Bullets.size(), 1u);
        const auto& hits = result.Bullets.front()->hittedUnits;
        ASSERT_EQ(static_cast<int>(hits.size()), row.hits) << row.degree << " degrees";
        if (row.hits) EXPECT_EQ(hits.front().HitType, row.type) << row.degree << " degrees";
    }
    scene.match->LogicSimulation->IgnoreSimulation = false;
}

} // namespace

namespace {

TEST(Electricity, EachTeamCracklesInItsOwnColour) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"TeslaTower", 5, 1}}, {{"Gunner", 1, 1}}));
    UnitsScene::Scene(scene.players.front()).GetElectrified();
    UnitsScene::Scene(scene.opponents.front()).GetElectrified();
    scene.harness.StepSeconds(0.1f); // the effects load on a later frame
    EXPECT_NE(scene.harness.Find("ElectricBlue"), nullptr) << "the blue side's electricity";
    EXPECT_NE(scene.harness.Find("ElectricRed"), nullptr) << "the red side's electricity";
    scene.harness.StepSeconds(0.6f);
    EXPECT_EQ(scene.harness.Find("ElectricBlue"), nullptr) << "gone after half a second";
}

} // namespace
