#pragma once
// A logic world without a scene: a stand-in match that keeps both sides, runs the turn hooks when told,
// and counts what it was asked to show. Units get a body circle of radius 3000 at their centre unless a
// test gives them other circles.
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Match.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Physics.h"
#include "battle/logic/UnitKinds.h"
#include "engine/device/DataDirectory.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using GameplaySystem::Data::PlayerData;
using GameplaySystem::Data::UniversalUnitData;

class TestMatch : public Logic::IMatch {
public:
    explicit TestMatch(Side side = Side::Left) {
        Preferences::SetSide(side);
        RaycastSystem::Physics::Setup();
        simulation.Setup(this);
    }

    std::vector<std::unique_ptr<Logic::UnitKindBalance>> kinds; // outlive the units
    PlayerData player{true, Team::Player, "player", 0, 7};
    PlayerData opponent{false, Team::Opponent, "opponent", 0, 7};
    engine::Event<> setupDone;
    std::vector<std::pair<engine::WeakLife, std::function<void(const Logic::TurnData&)>>> hooks;
    std::map<int, UniversalUnitData*> all;
    int perfectShotPopups = 0;
    int playbacks = 0;
    int turn = 0;
    Logic::LogicSimulation simulation; // last: its units go first

    UniversalUnitData* GetUnitData(int entityID) override {
        auto it = all.find(entityID);
        return it == all.end() ? nullptr : it->second;
    }
    using Logic::IMatch::GetUnitData;
    PlayerData& GetPlayerData(Team team) override { return team == Team::Player ? player : opponent; }
    engine::Event<>& OnSetupDone() override { return setupDone; }
    void SubscribeTurnChanged(const engine::LifeToken& owner,
                              std::function<void(const Logic::TurnData&)> handler) override {
        hooks.emplace_back(owner, std::move(handler));
    }
    void ShowPerfectShot(Logic::Unit&) override { ++perfectShotPopups; }
    void StartPlayback() override { ++playbacks; }

    /// Runs every live turn hook in subscription order.
    void PassTurn() {
        const Logic::TurnData data{++turn, turn % 2 ? Team::Opponent : Team::Player};
        const auto copy = hooks;
        for (const auto& [life, handler] : copy)
            if (!life.expired()) handler(data);
    }

    /// A unit of kind T on cell (x, y) of its team's board.
    template <typename T>
    T& Add(Team team, int x, int y, int health, int damage,
           const std::function<void(typename T::Balance&)>& tune = {}) {
        auto kind = std::make_unique<typename T::Balance>();
        kind->colliders = {{{0, 0}, 3000, RaycastSystem::ColliderType::Body}};
        if (tune) tune(*kind);
        const glm::ivec2 centre = simulation.GetGrid(team).GetCenter(x, y);
        T& unit = simulation.SpawnEntity<T>(kind->Key, centre);
        unit.Setup(*kind, 1, "uuid-" + std::to_string(unit.EntityID), x, y, 0, {damage, damage, health, {}}, team);
        auto& pair = GetPlayerData(team).AddUnit(std::make_unique<UniversalUnitData>(x, y, &unit, nullptr));
        all[unit.EntityID] = &pair;
        kinds.push_back(std::move(kind));
        return unit;
    }
};

/// A fresh data directory and balance for each test.
struct BattleTest : ::testing::Test {
    std::filesystem::path dataDir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("zelkora-battle-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory(dataDir);
        Preferences::ResetForTests();
        GamePlayBalance::ResetForTests();
    }
    void TearDown() override {
        Preferences::ResetForTests();
        GamePlayBalance::ResetForTests();
        std::filesystem::remove_all(dataDir);
        engine::device::SetDataDirectory({});
    }
    static GamePlayBalance& Balance() { return GamePlayBalance::Instance(); }
};

constexpr int L = 10000;
