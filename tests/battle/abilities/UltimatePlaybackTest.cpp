// Every ultimate armed and fired by the gestures a player makes on a real match scene, with every unit
// made from its template, at a smooth and at a crawling frame rate: the armed side glows, the gesture
// fires, the playback ends, every hit the ultimate resolved is shown exactly once, and afterwards each
// unit's shown health and shield equal its logic half's. The 60 fps runs, on the battlefield, leave a picture
// of each ultimate in flight and at impact in test-output/ultimates/.
#include "battle/abilities/UltimatePlayback.h"

#include "../../units/UnitsFixture.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/units/UnitTypes.h"
#include "battle/units/VisualBuffs.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <filesystem>
#include <map>

using namespace unitstest;

namespace {

enum class Gesture { Tap, Drag, SelectUnit, SelectPoint };

struct Row {
    const char* kind;
    Gesture gesture;
    bool hurts;                                  // some enemy loses health
    bool twice = false;                          // some unit takes two of its hits
    std::vector<Placed> mates{{"Gunner", 4, 4}}; // beside the shooter at (4, 3)
};

const Row Rows[] = {
    {"Gunner", Gesture::Tap, true},
    {"Sniper", Gesture::Tap, true},
    {"RPGMan", Gesture::Tap, true},
    {"Diver", Gesture::Tap, false}, // bombs, which go off turns later
    {"ElectricTower", Gesture::Tap, true},
    {"IronDome", Gesture::Tap, true},
    {"Trench", Gesture::Tap, false}, // heals itself
    {"Helicopter", Gesture::Drag, true},
    {"TeslaTower", Gesture::Drag, true},
    // Teammates close in front of the tower take both bolts.
    {"TeslaTower", Gesture::Drag, true, true, {{"Gunner", 3, 3}, {"Gunner", 5, 3}}},
    {"MachineGunner", Gesture::Drag, true},
    {"Mortar", Gesture::Drag, true},
    {"Tank", Gesture::Drag, true},
    {"OverlordTank", Gesture::Drag, true},
    {"Jet", Gesture::SelectUnit, true},
    {"RocketLauncher", Gesture::SelectPoint, true},
};

std::filesystem::path Pictures() {
    auto out = (engine::Assets::Root() / ".." / "test-output" / "ultimates").lexically_normal();
    std::filesystem::create_directories(out);
    return out;
}

void Fire(const Row& row, float fps) {
    Preferences::ResetForTests();
    UnitsScene scene(1.0f / fps);
    ASSERT_TRUE(scene.harness.Ready());
    Visual::Ultimate::RegisterUltimateUnits();
    // The pictured runs stand on the battlefield, so that the pictures show the ultimate as it is seen.
    if (fps > 30) engine::ObjectFiles::Instantiate("templates/battle/battlefield.json", nullptr);
    // The shooter in the middle of its board with a teammate behind it (the electric tower's ultimate
    // shoots from its buffed teammates); three enemies, the one aimed at first.
    std::vector<Placed> own{{row.kind, 4, 3}};
    own.insert(own.end(), row.mates.begin(), row.mates.end());
    ASSERT_TRUE(scene.Open(own, {{"Gunner", 2, 3}, {"Tank", 3, 5}, {"Sniper", 1, 1}}));
    UniversalUnitData* shooter = scene.players.front();
    auto* ultimate = UnitsScene::Scene(shooter).GetObject().GetComponent<Visual::Ultimate::UltimateUnit>();
    ASSERT_NE(ultimate, nullptr) << "the template carries no ultimate";
    if (scene.match->TurnManager.CurrentTeam != Team::Player) scene.TurnOf(shooter);

    std::map<int, int> shown;
    int reactions = 0; // hits and heals shown so far
    for (auto& [id, data] : scene.match->AllData) {
        UnitsScene::Scene(data).OnGotHitAction.Subscribe([&shown, &reactions, id](const Logic::HitResult&) {
            ++shown[id];
            ++reactions;
        });
        UnitsScene::Scene(data).OnGotHealAction.Subscribe([&reactions](const Logic::HealResult&) { ++reactions; });
    }
    // The diver's impact is the first bomb it plants.
    const auto planted = [&scene] {
        return std::any_of(scene.opponents.begin(), scene.opponents.end(), [](UniversalUnitData* e) {
            auto& unit = UnitsScene::Scene(e);
            return unit.BuffContainer && unit.BuffContainer->HasBuff<Visual::DiverUnit::DiverBombBuff>();
        });
    };
    int healthBefore = 0;
    for (auto* e : scene.opponents)
        healthBefore += e->LogicUnit->Health();
    const int ownBefore = shooter->LogicUnit->Health();
    // What the playback is to show, read as it starts: a quick one is over within the frame.
    bool started = false;
    std::map<int, int> resolved; // the diver's records carry its targets, not hits
    scene.match->VisualSimulation->OnSimulationStarted.Subscribe([&] {
        auto* step = dynamic_cast<Visual::UltimateVisuals::UltimateVisualCommand*>(
            scene.match->VisualSimulation->ActiveCommand());
        if (!step || started) return;
        started = true;
        if (dynamic_cast<Visual::UltimateVisuals::DiverUltimateVisualCommand*>(step)) return;
        const bool dome = dynamic_cast<Visual::UltimateVisuals::IronDomeUltimateVisualCommand*>(step) != nullptr;
        for (const auto& bullet : step->Bullets())
            for (const auto& hit : bullet->hittedUnits) {
                if (hit.IsHit) ++resolved[hit.HittedUnit->EntityID()];
                // The dome's debuff shows on each unit it struck as soon as the command has run.
                if (dome && hit.IsHit)
                    EXPECT_NE(
                        UnitsScene::Scene(hit.HittedUnit).BuffContainer->HasBuff<Visual::IronDomeUnit::DamageDebuff>(),
                        nullptr);
            }
    });

    // Armed as the HUD's button arms it: the whole side glows, and the unit's touches go to its ultimate.
    auto& side = scene.match->GetPlayerData(Team::Player);
    side.Battery(GamePlayBalance::Instance().maxBattery);
    side.UltimateState(true);
    ASSERT_TRUE(ultimate->UltimateState);
    ASSERT_TRUE(ultimate->ultimateEffect && ultimate->ultimateEffect->ActiveSelf());
    scene.harness.StepSeconds(0.6f);
    const bool pictures = fps > 30;
    if (pictures) scene.harness.Screenshot((Pictures() / (std::string(row.kind) + "-armed.png")).string());

    const glm::vec2 target = UnitsScene::Scene(scene.opponents.front()).Position();
    const glm::vec2 at = UnitsScene::Scene(shooter).Position();
    const glm::vec2 stood = UnitsScene::Scene(shooter).GetTransform().Position();
    switch (row.gesture) {
    case Gesture::Tap:
        scene.match->InputManager.Update({.down = true, .held = true, .world = at});
        scene.match->InputManager.Update({.up = true, .world = at});
        break;
    case Gesture::Drag:
        scene.AimAt(shooter, target);
        break;
    case Gesture::SelectUnit:
    case Gesture::SelectPoint:
        scene.TapThenTap(shooter, target);
        break;
    }
    scene.harness.Step();
    ASSERT_TRUE(started) << "the gesture fired no ultimate";
    EXPECT_EQ(side.Battery(), 0);
    EXPECT_FALSE(ultimate->ultimateEffect->ActiveSelf()) << "the glow stays after firing";

    bool impactTaken = false;
    for (int frame = 0; frame < static_cast<int>(12 * fps); ++frame) {
        // The first reaction, also in the frame the playback ends.
        if (pictures && !impactTaken && (reactions > 0 || planted())) {
            scene.harness.StepSeconds(0.12f); // the blast opens
            scene.harness.Screenshot((Pictures() / (std::string(row.kind) + "-impact.png")).string());
            impactTaken = true;
        }
        // A playback that is over at once still gets its picture.
        if (!scene.match->VisualSimulation->IsExecuting && (!pictures || frame > 0.3f * fps)) break;
        if (pictures && frame == static_cast<int>(0.3f * fps))
            scene.harness.Screenshot((Pictures() / (std::string(row.kind) + "-flight.png")).string());
        scene.harness.Step();
    }
    ASSERT_FALSE(scene.match->VisualSimulation->IsExecuting) << "the playback never ends";
    if (pictures) EXPECT_TRUE(impactTaken) << "the playback showed nothing on any unit";

    EXPECT_EQ(shown, resolved) << "every hit is shown exactly once";
    if (row.twice)
        EXPECT_TRUE(std::any_of(resolved.begin(), resolved.end(), [](const auto& r) { return r.second > 1; }));
    int healthAfter = 0;
    for (auto* e : scene.opponents)
        healthAfter += e->LogicUnit->Health();
    if (row.hurts) EXPECT_LT(healthAfter, healthBefore) << "no enemy took damage";
    if (std::string_view(row.kind) == "Trench") EXPECT_GE(shooter->LogicUnit->Health(), ownBefore);
    for (auto& [id, data] : scene.match->AllData) {
        auto& unit = UnitsScene::Scene(data);
        EXPECT_EQ(unit.Health(), data->LogicUnit->Health()) << data->LogicUnit->UnitName << " " << id;
        EXPECT_EQ(unit.Shield(), data->LogicUnit->Stats.shield) << data->LogicUnit->UnitName << " " << id;
    }
    EXPECT_EQ(UnitsScene::Scene(shooter).GetTransform().Position(), stood) << "the shooter is back where it stood";
}

// One program for the whole table: each case is a whole scene, and many at once crowd the machine.
TEST(EveryUltimate, FiresFromItsGestureEndsAndShowsEachHitOnce) {
    for (float fps : {60.0f, 5.0f})
        for (const Row& row : Rows) {
            SCOPED_TRACE(std::string(row.kind) + " at " + std::to_string(static_cast<int>(fps)) + " fps");
            Fire(row, fps);
        }
}

} // namespace
