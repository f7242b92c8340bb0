// Recorded matches, worked out apart from this code, replayed on the rules alone as each player's device
// would: both decks built in the same order, the other player's commands mirrored when both chose the same
// side, every hit shown once, and a turn change after each shot. The opening shots of each match, up to
// its first ultimate or spell, must leave every unit, battery and fury as recorded.
#include "BattleFixture.h"
#include "battle/logic/Shots.h"
#include "engine/assets/LoadContext.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace Shots = Logic::Shots;
using nlohmann::json;

namespace {

std::filesystem::path MatchFolder() { return std::filesystem::path(ZELKORA_TEST_SOURCE_DIR) / "battle/matches"; }

glm::ivec2 Point(const json& p) { return {p.at("X").get<int>(), p.at("Y").get<int>()}; }

struct Device {
    const json& match;
    int player; // 1 or 2: whose device this is
    TestMatch world;
    std::vector<std::unique_ptr<Logic::UnitKindBalance>> kinds;
    bool over = false;

    Device(const json& m, int p) : match(m), player(p), world(Me()["side"].get<int>() ? Side::Right : Side::Left) {
        for (int owner : {1, 2})
            BuildDeck(owner);
        world.setupDone.Invoke();
    }

    const json& Me() const { return match.at(player == 1 ? "playerOne" : "playerTwo"); }
    Team TeamOf(int owner) const { return owner == player ? Team::Player : Team::Opponent; }
    Side LocalSide() const { return Me()["side"].get<int>() ? Side::Right : Side::Left; }

    void BuildDeck(int owner) {
        const json& who = match.at(owner == 1 ? "playerOne" : "playerTwo");
        const Team team = TeamOf(owner);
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
            auto& unit = static_cast<Logic::Unit&>(world.simulation.SpawnEntity(
                [&](int id, std::string n) -> std::unique_ptr<Logic::Entity> {
                    return Logic::FindUnitKind(name)(id, std::move(n));
                },
                name, world.simulation.GetGrid(team).GetCenter(x, y)));
            unit.Setup(*kind, armyID, entry.at("uuid").get<std::string>(), x, y, level,
                       {numbers.at("damage"), ultimate.at("damage"), numbers.at("health"), {}}, team);
            auto& pair = world.GetPlayerData(team).AddUnit(std::make_unique<UniversalUnitData>(x, y, &unit, nullptr));
            world.all[unit.EntityID] = &pair;
            kinds.push_back(std::move(kind));
        }
    }

    CommandSystem::UnitExecuteResult Run(const json& c, bool mirror) {
        const std::string type = c.at("ClassType");
        const int id = c.at("ShooterID");
        const int mid = world.simulation.CurrentMiddleX;
        const auto angle = [&](int d) { return mirror ? 180 - d : d; };
        const auto point = [&](const json& p) {
            const glm::ivec2 v = Point(p);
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
        ADD_FAILURE() << "no shot for " << type;
        return {};
    }

    bool SideEmpty(Team team) {
        for (auto* pair : world.GetPlayerData(team).Deck())
            if (!pair->IsDead() && pair->UnitID() != 6) return false;
        return true;
    }

    /// Plays one tick; false when it is not a unit's shot or a time-up.
    bool Play(int turn, const json& tick) {
        const int sender = turn % 2 == 0 ? 1 : 2;
        const json& c = tick.at("Command");
        if (!c.is_null()) {
            if (c.at("Type").get<int>() != 1) return false;
            const bool mirror = sender != player && c.at("Side").get<int>() == static_cast<int>(LocalSide());
            auto result = Run(c, mirror);
            Shots::RewardPerfectShot(world, result);
            for (auto& bullet : result.Bullets) // the playback shows every hit once
                for (auto& hit : bullet->hittedUnits)
                    if (hit.HittedUnit) world.GetPlayerData(hit.HittedUnit->Team()).OnUnitHitShown(hit);
        }
        if (SideEmpty(Team::Player) || SideEmpty(Team::Opponent)) {
            over = true;
            return true;
        }
        const int deaths = world.simulation.DeathCount;
        world.PassTurn();
        // A bomb going off at the turn change may have taken a side's last unit.
        over = world.simulation.DeathCount != deaths && (SideEmpty(Team::Player) || SideEmpty(Team::Opponent));
        return true;
    }

    void Expect(const json& after, const std::string& where) {
        const json& health = after.at("health");
        for (std::size_t id = 0; id < health.size(); ++id) {
            auto* pair = world.GetUnitData(static_cast<int>(id));
            ASSERT_NE(pair, nullptr) << where;
            EXPECT_EQ(pair->LogicUnit->Health(), health[id].get<int>()) << where << " unit " << id;
            EXPECT_EQ(pair->LogicUnit->Stats.shield, after.at("shield")[id].get<int>()) << where << " unit " << id;
        }
        for (int owner : {1, 2}) {
            const auto& side = world.GetPlayerData(TeamOf(owner));
            EXPECT_EQ(side.Battery(), after.at("battery")[owner - 1].get<int>()) << where << " player " << owner;
            EXPECT_EQ(side.Fury(), after.at("fury")[owner - 1].get<int>()) << where << " player " << owner;
        }
    }
};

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

TEST_F(RecordedMatches, OpeningShotsLeaveEveryDeviceInTheRecordedState) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(MatchFolder()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int played = 0;
    for (const auto& file : files) {
        std::ifstream in(file);
        const json match = json::parse(in);
        for (int player : {1, 2}) {
            GamePlayBalance::ResetForTests();
            Overlay(Balance(), match.at("GamePlayBalance"));
            Device device(match, player);
            const json& turns = match.at("turns");
            for (std::size_t i = 0; i < turns.size() && !device.over; ++i) {
                if (!device.Play(static_cast<int>(i), turns[i])) break;
                device.Expect(turns[i].at("after"), file.filename().string() + " device " + std::to_string(player) +
                                                        " turn " + std::to_string(i + 1));
                ++played;
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(played, 100);
}
