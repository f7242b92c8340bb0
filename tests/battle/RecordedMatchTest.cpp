// Recorded matches, worked out apart from this code, replayed on the rules alone as each player's device
// would: both decks built in the same order, the other player's commands mirrored when both chose the same
// side, every hit shown once, and a turn change after each command. Shots run their rules; ultimates and
// spells are read from the wire and executed, and their playback charges the fury. After every turn each
// unit, battery and fury must be as recorded.
#include "BattleFixture.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/UltimateUnits.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Shots.h"
#include "battle/logic/Unit.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/LoadContext.h"
#include "engine/scene/Runtime.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Shots = Logic::Shots;
using nlohmann::json;

namespace {

// The folder hangs on a path fixed at build time, so the test finds its recordings from any
// working directory.
std::filesystem::path MatchFolder() { return std::filesystem::path(ZELKORA_TEST_SOURCE_DIR) / "battle/matches"; }

// Reading with at() makes a missing coordinate throw instead of passing as zero.
glm::ivec2 Point(const json& p) { return {p.at("X").get<int>(), p.at("Y").get<int>()}; }

/// A unit's scene half as far as the rules reach it: it hands its ultimate's playback to its ultimate.
struct SceneHalf : Visual::Unit {
    // Stays null for a kind without an ultimate, in which case there is nothing to play back.
    // Shots get no visual at all, which is why Play reports their hits itself.
    std::unique_ptr<Visual::Ultimate::UltimateUnit> ultimate;
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UnitExecuteResult&) override { return nullptr; }
    std::shared_ptr<IVisualCommand> GetVisual(const CommandSystem::UltimateExecuteResult& result) override {
        return ultimate ? ultimate->GetVisual(result) : nullptr;
    }
};

// Owns the spell and lends it out by raw pointer, so it has to live as long as the player data
// that lists it.
struct Button : SpellSystem::SpellUI {
    std::unique_ptr<SpellSystem::SpellBase> spell;
    SpellSystem::Spell* GetSpell() const override { return spell.get(); }
};

struct Device {
    // A reference, so the parsed match must outlive the device. This and the player number are
    // declared before the world because members are initialised in declaration order, and the
    // world's side is worked out from both through Me().
    const json& match;
    int player; // 1 or 2: whose device this is
    TestMatch world;
    std::vector<std::unique_ptr<Logic::UnitKindBalance>> kinds;
    std::vector<std::unique_ptr<SpellSystem::SpellKindBalance>> spellKinds;
    std::vector<std::unique_ptr<SceneHalf>> halves;
    std::vector<std::unique_ptr<Button>> buttons;
    Visual::VisualSimulation playback;
    bool over = false;

    // Player one's deck is built before player two's on both devices, whichever player is local.
    // Entity IDs are given out as units spawn, and the recorded commands name units by ID, so a
    // different order would aim them at the wrong units. The setup event fires last, when all
    // units and spells are in place.
    Device(const json& m, int p) : match(m), player(p), world(Me()["side"].get<int>() ? Side::Right : Side::Left) {
        playback.Setup();
        for (int owner : {1, 2})
            BuildDeck(owner);
        for (int owner : {1, 2})
            BuildSpells(owner);
        world.setupDone.Invoke();
    }

    const json& Army(std::uint32_t armyID) const {
        for (const json& a : match.at("armies"))
            if (a.at("ID").get<std::uint32_t>() == armyID) return a;
        // Throwing suits a lookup that returns a reference, as there is no entry to hand back.
        throw std::out_of_range("no army " + std::to_string(armyID));
    }

    void BuildSpells(int owner) {
        const json& who = match.at(owner == 1 ? "playerOne" : "playerTwo");
        // Counts spells alone: in a deck of unit, spell, unit, spell the two spells get 0 and 1.
        // The index is also the spell's key, so it must not repeat within a side.
        int index = 0;
        for (const json& entry : who.at("deck")) {
            if (entry.at("type").get<int>() != 3) continue;
            const auto armyID = entry.at("armyID").get<int>();
            const json& army = Army(static_cast<std::uint32_t>(armyID));
            const std::string name = army.at("name");
            auto kind = SpellSystem::MakeSpellBalance(name);
            // A failed ASSERT leaves this function but not the constructor that called it; the
            // test itself stops at its HasFailure check after the first turn.
            ASSERT_NE(kind, nullptr) << name;
            engine::LoadContext ctx("match", nullptr);
            // Tuning is matched by name; a kind with no entry keeps the values it was made with.
            for (const json& tuned : match.at("spells"))
                if (tuned.at("Key") == name) kind->Load(tuned, ctx);
            EXPECT_TRUE(ctx.Errors().empty()) << name;
            const int level = entry.at("level");
            auto button = std::make_unique<Button>();
            button->spell = SpellSystem::MakeSpell(name);
            // The level indexes the army's data table directly, so level 0 reads the first row.
            button->spell->Setup(*kind, armyID, entry.at("uuid").get<std::string>(), index, TeamOf(owner), level,
                                 army.at("data").at(level).at("damage").get<int>());
            world.GetPlayerData(TeamOf(owner)).AddSpell(button.get(), index);
            // Moving the unique_ptr leaves the button where it is, so the pointer just given to
            // the player data remains good.
            buttons.push_back(std::move(button));
            spellKinds.push_back(std::move(kind));
            ++index;
        }
    }

    const json& Me() const { return match.at(player == 1 ? "playerOne" : "playerTwo"); }
    // Players one and two are fixed for the match, while teams are relative to the device: player
    // one is Team::Player on device 1 and Team::Opponent on device 2.
    Team TeamOf(int owner) const { return owner == player ? Team::Player : Team::Opponent; }
    Side LocalSide() const { return Me()["side"].get<int>() ? Side::Right : Side::Left; }

    void BuildDeck(int owner) {
        const json& who = match.at(owner == 1 ? "playerOne" : "playerTwo");
        const Team team = TeamOf(owner);
        // Replaces the maximum the side was created with; an mmp of 7 gives 115.
        world.GetPlayerData(team).MaxFury = PlayerData::CalculateMaxFury(who.at("mmp").get<int>());
        for (const json& entry : who.at("deck")) {
            if (entry.at("type").get<int>() == 3) continue; // spells
            const auto armyID = entry.at("armyID").get<std::uint32_t>();
            const json* army = nullptr;
            for (const json& a : match.at("armies"))
                if (a.at("ID").get<std::uint32_t>() == armyID) army = &a;
            ASSERT_NE(army, nullptr);
            const std::string name = army->at("name");
            auto kind = Logic::MakeKindBalance(name);
            ASSERT_NE(kind, nullptr) << name;
            engine::LoadContext ctx("match", nullptr);
            for (const json& tuned : match.at("units"))
                if (tuned.at("Key") == name) kind->Load(tuned, ctx);
            EXPECT_TRUE(ctx.Errors().empty()) << name;
            const auto level = entry.at("level").get<std::uint32_t>();
            const json& numbers = army->at("data").at(level);
            const json& ultimate = army->at("ultraPowerData").at(level);
            const int x = entry.at("x"), y = entry.at("y");
            // The simulation chooses the ID and passes it to the factory together with the name.
            // The cast to Unit relies on the factories found by FindUnitKind making units and
            // nothing else.
            auto& unit = static_cast<Logic::Unit&>(world.simulation.SpawnEntity(
                [&](int id, std::string n) -> std::unique_ptr<Logic::Entity> {
                    return Logic::FindUnitKind(name)(id, std::move(n));
                },
                name, world.simulation.GetGrid(team).GetCenter(x, y)));
            // The unit gets its balance by reference to an object kept in kinds, and its numbers
            // in the order damage, ultimate damage, health.
            unit.Setup(*kind, armyID, entry.at("uuid").get<std::string>(), x, y, level,
                       {numbers.at("damage"), ultimate.at("damage"), numbers.at("health"), {}}, team);
            auto half = std::make_unique<SceneHalf>();
            half->ultimate = Visual::Ultimate::MakeUltimateUnit(name);
            // The player data takes over the pair and hands back a reference, which is then also
            // listed in world.all under the entity ID. Expect looks units up by that number.
            auto& pair =
                world.GetPlayerData(team).AddUnit(std::make_unique<UniversalUnitData>(x, y, &unit, half.get()));
            halves.push_back(std::move(half));
            world.all[unit.EntityID] = &pair;
            kinds.push_back(std::move(kind));
        }
    }

    // Chooses the shot by the command's class name and brings its aim into this device's view.
    // Unit IDs are the same on both devices and pass unchanged; angles and points are mirrored
    // across the middle of the field.
    CommandSystem::UnitExecuteResult Run(const json& c, bool mirror) {
        const std::string type = c.at("ClassType");
        const int id = c.at("ShooterID");
        const int mid = world.simulation.CurrentMiddleX;
        const auto angle = [&](int d) { return mirror ? 180 - d : d; };
        const auto point = [&](const json& p) {
            const glm::ivec2 v = Point(p);
            // With the middle at 75000, an x of 60000 becomes 90000; y is kept.
            return mirror ? glm::ivec2(2 * mid - v.x, v.y) : v;
        };
        if (type == "Visual.GunnerUnit+ShootCommand") return Shots::Gunner(world, id, angle(c.at("Degree")));
        if (type == "Visual.ElectricTowerUnit+ShootCommand")
            return Shots::ElectricTower(world, id, angle(c.at("Degree")));
        if (type == "Visual.MachineGunnerUnit+ShootCommand")
            return Shots::MachineGunner(world, id, angle(c.at("Degree")));
        if (type == "Visual.TeslaTowerUnit+ShootCommand") return Shots::TeslaTower(world, id, angle(c.at("Degree")));
        if (type == "Visual.HelicopterUnit+ShootCommand") {
            std::vector<int> directions;
            // The order of the directions is kept, as each one stands for a bullet.
            for (const json& d : c.at("Directions"))
                directions.push_back(angle(d));
            return Shots::Helicopter(world, id, directions);
        }
        if (type == "Visual.SniperUnit+ShootCommand") return Shots::Sniper(world, id, c.at("SelectedUnitID"));
        if (type == "Visual.JetUnit+ShootCommand") return Shots::Jet(world, id, c.at("SelectedUnitID"));
        if (type == "Visual.DiverUnit+ShootCommand") return Shots::Diver(world, id, c.at("targetID"));
        if (type == "Visual.MortarUnit+ShootCommand") return Shots::Mortar(world, id, point(c.at("Position")));
        if (type == "Visual.RPGManUnit+ShootCommand") return Shots::RPGMan(world, id, point(c.at("Position")));
        if (type == "Visual.TankUnit+ShootCommand") return Shots::Tank(world, id, point(c.at("Position")));
        if (type == "Visual.IronDomeUnit+ShootCommand") return Shots::IronDome(world, id, point(c.at("Location")));
        if (type == "Visual.RocketLauncherUnit+ShootCommand")
            return Shots::RocketLauncher(world, id, point(c.at("Location")));
        if (type == "Visual.OverlordTankUnit+ShootCommand") {
            std::vector<glm::ivec2> points;
            for (const json& p : c.at("Position"))
                points.push_back(point(p));
            return Shots::OverlordTank(world, id, points);
        }
        // ADD_FAILURE records the problem without leaving the function, so an empty result is
        // returned and Play can carry on until the test checks for failures.
        ADD_FAILURE() << "no shot for " << type;
        return {};
    }

    bool SideEmpty(Team team) {
        // A live unit whose UnitID is 6 does not keep its side in the match; with nothing else
        // alive the side counts as empty.
        for (auto* pair : world.GetPlayerData(team).Deck())
            if (!pair->IsDead() && pair->UnitID() != 6) return false;
        return true;
    }

    /// An ultimate or a spell as the wire brings it, turned into this device's view, then its playback.
    void Execute(const json& c, bool fromOther, bool mirror) {
        auto command = CommandSystem::CommandConverter::Read(c);
        ASSERT_NE(command, nullptr);
        // Two separate turns of view. A spell from the other player names its team as the sender
        // sees it, so the team is swapped whichever sides were chosen; positions are mirrored only
        // when both players chose the same side. An ultimate takes just the second step.
        if (auto* spell = dynamic_cast<CommandSystem::SpellCommand*>(command.get()); spell && fromOther)
            spell->TeamViseVersa();
        if (mirror) command->ViseVersa();
        command->Execute(world);
        playback.StartSimulate();
        // A spell's objects fly on the engine's frames.
        for (int frame = 0; playback.IsExecuting && frame < 10000; ++frame) {
            // Each step moves the engine by a thirtieth of a second and then ticks the playback,
            // so the tick sees objects where this frame put them. The cap of 10000 frames, about
            // 333 seconds of play, turns an endless playback into a failed check instead of a
            // hang.
            engine::Runtime::Main().Frame(1.0f / 30);
            playback.Tick();
        }
        EXPECT_FALSE(playback.IsExecuting) << "the playback never ends";
    }

    /// Plays one tick.
    void Play(int turn, const json& tick) {
        // Turns count from zero and alternate: 0, 2, 4 belong to player one, the odd ones to
        // player two.
        const int sender = turn % 2 == 0 ? 1 : 2;
        const json& c = tick.at("Command");
        // A null command is a turn in which nothing was played; the turn still passes.
        if (!c.is_null()) {
            // Players on opposite sides already share one set of coordinates. When both chose the
            // left, for instance, each sees the other on the right, so the other's command must be
            // flipped; a device's own command never is.
            const bool mirror = sender != player && c.at("Side").get<int>() == static_cast<int>(LocalSide());
            // Type 1 is a shot. Anything else goes through Execute, whose playback charges the
            // fury, so the loop over hits below must not run for it as well.
            if (c.at("Type").get<int>() != 1) {
                Execute(c, sender != player, mirror);
                return PassTurn();
            }
            auto result = Run(c, mirror);
            Shots::RewardPerfectShot(world, result);
            for (auto& bullet : result.Bullets) // the playback shows every hit once
                for (auto& hit : bullet->hittedUnits)
                    if (hit.HittedUnit) world.GetPlayerData(hit.HittedUnit->Team()).OnUnitHitShown(hit);
        }
        PassTurn();
    }

    void PassTurn() {
        // The match ends here without a turn change once a side has fallen, because the record
        // stops at that state.
        if (SideEmpty(Team::Player) || SideEmpty(Team::Opponent)) {
            over = true;
            return;
        }
        // Both sides had a unit left a moment ago, so they need checking again only if the turn
        // change itself added a death.
        const int deaths = world.simulation.DeathCount;
        world.PassTurn();
        // A bomb going off at the turn change may have taken a side's last unit.
        over = world.simulation.DeathCount != deaths && (SideEmpty(Team::Player) || SideEmpty(Team::Opponent));
    }

    void Expect(const json& after, const std::string& where) {
        const json& health = after.at("health");
        // The recorded arrays are indexed by entity ID and cover both sides, fallen units
        // included, so IDs must run from zero without a gap.
        for (std::size_t id = 0; id < health.size(); ++id) {
            auto* pair = world.GetUnitData(static_cast<int>(id));
            ASSERT_NE(pair, nullptr) << where;
            EXPECT_EQ(pair->LogicUnit->Health(), health[id].get<int>()) << where << " unit " << id;
            EXPECT_EQ(pair->LogicUnit->Stats.shield, after.at("shield")[id].get<int>()) << where << " unit " << id;
        }
        for (int owner : {1, 2}) {
            const auto& side = world.GetPlayerData(TeamOf(owner));
            // The record lists player one first, so the index follows the owner while TeamOf finds
            // that owner's data on this device: on device 2, entry 0 is compared with the
            // opponent.
            EXPECT_EQ(side.Battery(), after.at("battery")[owner - 1].get<int>()) << where << " player " << owner;
            EXPECT_EQ(side.Fury(), after.at("fury")[owner - 1].get<int>()) << where << " player " << owner;
        }
    }
};

// Puts the recorded rules into the shared balance. It has to run before a Device is built, since
// unit positions come from the grid while the decks are set up.
void Overlay(GamePlayBalance& balance, const json& values) {
    const json& grid = values.at("GridSize");
    balance.GridSize = {grid.at("x").get<int>(), grid.at("y").get<int>()};
    balance.logicGridSize = values.at("logicGridSize");
    balance.logicGridBetweenSize = values.at("logicGridBetweenSize");
    balance.minBattery = values.at("minBattery").get<std::uint8_t>();
    balance.maxBattery = values.at("maxBattery").get<std::uint8_t>();
    balance.explotionRadius = values.at("explotionRadius");
    balance.outOfDistanceRange = values.at("outOfDistanceRange");
}

} // namespace

using RecordedMatches = BattleTest;

TEST_F(RecordedMatches, EveryTurnLeavesBothDevicesInTheRecordedState) {
    // The command types are registered before any turn is read, as CommandConverter::Read has to
    // turn their JSON into the right objects.
    Visual::Ultimate::RegisterUltimateCommands();
    SpellSystem::RegisterSpellCommands();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(MatchFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // A directory iterator promises no order; sorting makes the first failure the same on every
    // machine.
    std::sort(files.begin(), files.end());
    // An empty folder would otherwise skip the loop.
    ASSERT_FALSE(files.empty());
    int played = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        const json match = json::parse(in);
        for (int player : {1, 2}) {
            // The balance is shared by the whole process, so it is reset for each device before
            // the match's own values go in; otherwise a value changed earlier could leak into this
            // replay.
            GamePlayBalance::ResetForTests();
            Overlay(Balance(), match.at("GamePlayBalance"));
            Device device(match, player);
            const json& turns = match.at("turns");
            std::size_t i = 0;
            for (; i < turns.size() && !device.over; ++i) {
                device.Play(static_cast<int>(i), turns[i]);
                // The state is compared after the final turn too, since the loop looks at over
                // only before the next one.
                device.Expect(turns[i].at("after"), file.filename().string() + " device " + std::to_string(player) +
                                                        " turn " + std::to_string(i + 1));
                ++played;
                // One wrong turn spoils all that follow, so the first failure ends the test.
                // HasFailure also catches an ASSERT that failed inside a helper, which by itself
                // only leaves that helper.
                if (HasFailure()) return;
            }
            // Together these two checks require the match to end exactly on its last recorded
            // turn: not still running, and with no turns left over.
            EXPECT_TRUE(device.over) << file.filename().string() << ": the match goes on after its last turn";
            EXPECT_EQ(i, turns.size()) << file.filename().string() << ": the match ended early";
        }
    }
    // Counts each recorded turn once per device, so 1350 stands for 675 turns. A recording that is
    // added or lost changes the number.
    EXPECT_EQ(played, 1350);
}
