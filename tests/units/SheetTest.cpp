// Pictures to look at: every unit type in both skins on the battlefield, and each attack in mid-flight.
// Written to test-output/units/.
#include "UnitsFixture.h"
#include "battle/units/DeveloperTools.h"
#include "battle/units/Playback.h"
#include "engine/scene/Runtime.h"
#include "foundation/GlobalData.h"

#include <filesystem>

using namespace unitstest;

namespace {

// Stages units on the battlefield and saves screenshots for a person to judge, with a few
// assertions on what code can check. Each test clears the preferences, waits for a ready scene,
// puts units or a whole scene in place, steps time until there is something to see, and takes its
// picture. The pictures land in one folder next to the assets root, created on demand, so no test
// depends on another having run first.
std::filesystem::path Out() {
    const auto out = (engine::Assets::Root() / ".." / "test-output" / "units").lexically_normal();
    std::filesystem::create_directories(out);
    return out;
}

// Two-cell machines get the room they need: forward for the overlord tank and the dome, up for the tesla.
const std::vector<Placed> Everyone{
    {"Gunner", 6, 6},     {"Sniper", 4, 6},         {"MachineGunner", 2, 6}, {"RPGMan", 0, 6},       {"Diver", 6, 4},
    {"Mortar", 4, 4},     {"RocketLauncher", 2, 4}, {"Trench", 0, 4},        {"OverlordTank", 5, 2}, {"Tank", 3, 2},
    {"Helicopter", 1, 2}, {"TeslaTower", 0, 0},     {"ElectricTower", 2, 0}, {"IronDome", 3, 0},     {"Jet", 6, 0},
};

TEST(Sheet, EveryUnitInBothSkins) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    engine::ObjectFiles::Instantiate("templates/battle/battlefield.json", nullptr);
    // Both sides get the same list: cells are given per team, so equal coordinates don't collide.
    ASSERT_TRUE(scene.Open(Everyone, Everyone));
    scene.harness.StepSeconds(0.6f);
    EXPECT_TRUE(scene.harness.Screenshot((Out() / "sheet.png").string()));
    for (auto* unit : scene.players)
        EXPECT_EQ(UnitsScene::Scene(unit).Health(), 100);
}

// One picture of an attack. `name` serves as both file name and test name, so it must be unique
// and hold only letters, digits or underscores.
struct Shot {
    const char* name;
    Placed shooter;
    Placed target;
    // True for units fired by tapping the shooter and then the target, false for those aimed by a
    // drag.
    bool tap;
    const char* projectile; // the name of the projectile's object, null for the dive
};

const Shot Shots[] = {
    {"gunner", {"Gunner", 5, 3}, {"Gunner", 4, 3}, false, "GunnerBullet"},
    {"sniper", {"Sniper", 5, 3}, {"Gunner", 3, 4}, true, "SniperRound"},
    {"machinegunner", {"MachineGunner", 5, 3}, {"Gunner", 4, 3}, false, "Tracer"},
    {"electrictower", {"ElectricTower", 5, 3}, {"Tank", 4, 3}, false, "ElectricArc"},
    {"teslatower", {"TeslaTower", 5, 2}, {"Gunner", 4, 2}, false, "TeslaBolt"},
    {"helicopter", {"Helicopter", 5, 3}, {"Tank", 3, 3}, false, "Missile"},
    {"mortar", {"Mortar", 5, 3}, {"Gunner", 3, 3}, false, "MortarShell"},
    {"rpgman", {"RPGMan", 5, 3}, {"Jet", 4, 3}, false, "RpgRocket"},
    {"tank", {"Tank", 5, 3}, {"Gunner", 3, 3}, false, "TankShell"},
    {"overlordtank", {"OverlordTank", 5, 3}, {"Gunner", 5, 3}, false, "BigTankShell"},
    {"jet", {"Jet", 5, 3}, {"Gunner", 3, 3}, true, "JetBomb"},
    {"rocketlauncher", {"RocketLauncher", 5, 3}, {"Gunner", 3, 3}, true, "Rocket"},
    {"irondome", {"IronDome", 4, 3}, {"Gunner", 3, 3}, true, "Interceptor"},
    {"diver", {"Diver", 5, 3}, {"Gunner", 5, 3}, true, nullptr},
};

// The parameter is an index into Shots, so a new row gets its own test without further changes.
struct MidFlight : ::testing::TestWithParam<std::size_t> {};

TEST_P(MidFlight, EachAttackIsPictured) {
    const Shot& shot = Shots[GetParam()];
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    engine::ObjectFiles::Instantiate("templates/battle/battlefield.json", nullptr);
    // Shooter and target come first in their lists because the code below picks them as players[0]
    // and opponents[0].
    ASSERT_TRUE(scene.Open({shot.shooter, {"Gunner", 1, 5}}, {shot.target, {"Trench", 1, 1}}));
    const glm::vec2 target = UnitsScene::Scene(scene.opponents[0]).Position();
    if (shot.tap)
        scene.TapThenTap(scene.players[0], target);
    else
        scene.AimAt(scene.players[0], target);
    // The attacks differ in how long they take to launch, so the wait is for the projectile itself
    // and not for a fixed time.
    if (shot.projectile) {
        // Pictured a moment after it leaves, while it is still on its way.
        EXPECT_TRUE(scene.harness.StepUntil(
            [&] {
                // Looked up anew at every check, since the object may not exist yet. One that
                // exists but is inactive is not in flight and doesn't count.
                auto* flying = scene.harness.Find(shot.projectile);
                return flying && flying->ActiveInHierarchy();
            },
            240));
        scene.harness.StepSeconds(0.1f);
    } else {
        // The dive has no projectile to wait for, so a fixed time has to do.
        scene.harness.StepSeconds(0.45f);
    }
    EXPECT_TRUE(scene.harness.Screenshot((Out() / (std::string("shot-") + shot.name + ".png")).string()));
}

INSTANTIATE_TEST_SUITE_P(Sheet, MidFlight, ::testing::Range<std::size_t>(0, std::size(Shots)),
                         [](const auto& info) { return std::string(Shots[info.param].name); });

} // namespace

namespace {

TEST(Sheet, TheDeveloperSceneShowsEveryUnitUnderItsCircles) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    // The developer scene is to be opened by the runtime itself, so the runtime is emptied and
    // given its scene list before the key is pressed.
    engine::Runtime::Main().Reset();
    ASSERT_TRUE(engine::ObjectFiles::InstallSceneList());
    // The flag is global, so both values are set outright: first to see the lab refused, then to
    // let the key open it.
    GlobalData::Instance().BuildConfig.IsDebug = false;
    EXPECT_FALSE(Visual::OpenUnitLab()) << "a release build never opens it";
    GlobalData::Instance().BuildConfig.IsDebug = true;
    // A developer opens it with F9, wherever the game is.
    Visual::WatchUnitLabKey();
    scene.harness.Key(SDLK_F9);
    scene.harness.Step();
    scene.harness.Step(); // the switch happens at the end of the frame
    ASSERT_EQ(engine::Runtime::Main().ActiveScene().Name(), "UnitLab");
    auto* gunner =
        scene.harness.Find("Gunner")->Find("Colliders")->GetComponent<UnitBalanceEditor::UnitBalanceController>();
    ASSERT_NE(gunner->data, nullptr);
    const auto* rules = Logic::RulesOf(gunner->data->Kind.get());
    ASSERT_NE(rules, nullptr);
    // The count is asserted first because the next line indexes the second collider.
    ASSERT_EQ(rules->colliders.size(), 2u);
    EXPECT_EQ(rules->colliders[1].range, 1400);
    scene.harness.StepSeconds(3.2f);
    EXPECT_TRUE(scene.harness.Screenshot((Out() / "unit-lab.png").string())); // every unit under its circles
    // A look-up of an id the manager doesn't know shows nothing.
    gunner->kind.clear();
    // The controller held the gunner's data until now, so a null afterwards shows that a failed
    // look-up clears the old data and doesn't leave it standing.
    gunner->Spawn(999);
    EXPECT_EQ(gunner->data, nullptr);
    // The flag outlives this test, so it is put back for whatever runs next in the process.
    GlobalData::Instance().BuildConfig.IsDebug = false;
}

} // namespace

namespace {

TEST(Sheet, AimLinesAndMarkersFollowThePull) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    engine::ObjectFiles::Instantiate("templates/battle/battlefield.json", nullptr);
    ASSERT_TRUE(scene.Open({{"Helicopter", 5, 5}, {"OverlordTank", 4, 2}}, {{"Gunner", 4, 4}}));
    auto& input = scene.match->InputManager;
    for (auto* unit : scene.players) {
        const glm::vec2 from = UnitsScene::Scene(unit).Position();
        // Input goes straight to the match's input manager: a press on the unit, then held moves,
        // as a finger would make them.
        input.Update({.down = true, .held = true, .world = from});
        for (int i = 1; i <= 8; ++i) {
            // The pull grows in eight equal moves, from (-0.3, -0.12) to (-2.4, -0.96), about 2.6
            // world units, with a frame after each so the aim lines can follow.
            input.Update({.held = true, .world = from + glm::vec2(-0.3f, -0.12f) * static_cast<float>(i)});
            scene.harness.Step();
        }
        auto& dragged = dynamic_cast<Visual::DragableUnit&>(UnitsScene::Scene(unit));
        // Checked while the pull is still held. A unit may have several lines, and each must exist
        // and be visible.
        for (auto& line : dragged.aimLines)
            EXPECT_TRUE(line && line->GetObject().ActiveInHierarchy());
        if (unit == scene.players.back()) break; // the last pull is left held for the picture
        // Released where the press began, so the pull ends with no length and not as the long one
        // just drawn.
        input.Update({.up = true, .world = from});
        scene.harness.StepSeconds(0.1f);
    }
    EXPECT_TRUE(scene.harness.Screenshot((Out() / "aiming.png").string()));
}

} // namespace
