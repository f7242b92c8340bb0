#pragma once
// What the rules need of the running match, and nothing more. The match controller implements it; the
// rules never see a scene, so they build and test alone.
//
// The match in turn wires the sides' records: it subscribes each PlayerData's OnTurnChanged to its turn
// changes before any unit exists, hands every hit its playback shows on a unit to that side's
// OnUnitHitShown, forwards PlayerData::OnPlayerUltimateStateChanged, and raises OnSetupDone once both
// decks stand. A normal shot's Execute is its kind's shot (Logic::Shots), then RewardPerfectShot, then
// its playback. LogicSimulation::DeathCount tells whether a turn change killed a unit.
#include "engine/tasks/Event.h"
#include "foundation/Types.h"

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace GameplaySystem::Data {
class UniversalUnitData;
class PlayerData;
} // namespace GameplaySystem::Data

namespace Logic {

class Unit;

/// The turn that begins: its number and the team whose turn it is.
struct TurnData {
    int Turn = 0;
    ::Team Team = ::Team::Player;
};

class IMatch {
public:
    virtual ~IMatch() = default;

    /// The pair of an entity id, or null (the match logs the miss).
    virtual GameplaySystem::Data::UniversalUnitData* GetUnitData(int entityID) = 0;
    virtual GameplaySystem::Data::PlayerData& GetPlayerData(::Team team) = 0;
    /// Raised once, when every unit of both decks exists.
    virtual engine::Event<>& OnSetupDone() = 0;
    /// Calls `handler` at every turn change, among the match's other turn hooks in subscription order,
    /// until `owner` expires. The rules' hooks finish at once.
    virtual void SubscribeTurnChanged(const engine::LifeToken& owner, std::function<void(const TurnData&)> handler) = 0;
    /// A perfect shot of `unit`: its popup shows when the next turn begins.
    virtual void ShowPerfectShot(Unit& unit) = 0;
    /// A simulation has ended: play what it queued.
    virtual void StartPlayback() = 0;

    GameplaySystem::Data::PlayerData& GetOpposidePlayerData(::Team team);
    /// The first unit of the team's deck whose own cell is (x, y), or null.
    GameplaySystem::Data::UniversalUnitData* GetUnitData(int x, int y, ::Team team);
    /// The team's units at (x + dx, y + dy) for each offset, in offset order, empty cells skipped.
    std::vector<GameplaySystem::Data::UniversalUnitData*> GetAroundData(int x, int y, ::Team team,
                                                                        std::span<const std::pair<int, int>> offsets);
};

/// The eight cells around a cell, in the order auras reach them.
inline constexpr std::pair<int, int> FullAroundData[] = {{0, 1},  {1, 0},  {0, -1},  {-1, 0},
                                                         {-1, 1}, {1, -1}, {-1, -1}, {1, 1}};

} // namespace Logic
