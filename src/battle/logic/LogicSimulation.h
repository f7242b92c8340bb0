#pragma once
// The logic world of one match: the two boards, the entity ids, the units, and one command at a time.
//
// Logic space is integer, x to the right and y up; a cell is logicGridSize (L) units. The left board's
// origin is (0, 0); the right board's is ((2W - 1)L + G, 0) with its columns counted from the outer edge,
// so the boards mirror each other about CurrentMiddleX = WL + G/2, and x mirrors to 2 CurrentMiddleX - x.
// World units are logic units divided by L.
//
// A dry run (IgnoreSimulation) lets the computer opponent try commands through their real code: hits,
// heals and buffs compute their results without changing anything, and logic log lines stay silent. A
// replay (IgnoreVisual) runs commands without starting their playback.
#include "battle/logic/Grid.h"
#include "engine/tasks/Event.h"
#include "foundation/GameDebug.h"
#include "foundation/Types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CommandSystem {
class Command;
}

namespace Logic {

class IMatch;
class Unit;
class Bullet;

/// Anything the simulation spawns.
class Entity {
public:
    Entity(int entityID, std::string name) : EntityID(entityID), Name(std::move(name)) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    int EntityID = 0;
    std::string Name;
    bool IsActive = false;
    glm::ivec2 Position{0, 0}; // logic units; a unit's is the centre of its cell

    virtual void OnDestroy() {}
    /// Runs OnDestroy, then the simulation lets go of the entity: it no longer exists when this returns.
    void Destroy();
};

class ITickable {
public:
    virtual ~ITickable() = default;
    /// False when done: the simulation then drops it.
    virtual bool OnTick() = 0;
};

class LogicSimulation {
public:
    /// The running match's simulation; set by Setup, let go by the destructor.
    static inline LogicSimulation* Instance = nullptr;

    LogicSimulation() = default;
    ~LogicSimulation();
    LogicSimulation(const LogicSimulation&) = delete;
    LogicSimulation& operator=(const LogicSimulation&) = delete;

    int CurrentEntityID = 0;
    int CurrentMiddleX = 0;
    bool IgnoreSimulation = false;
    bool IgnoreVisual = false;
    std::optional<GridSystem::Grid> leftGrid;
    std::optional<GridSystem::Grid> rightGrid;
    std::shared_ptr<CommandSystem::Command> CurrentCommand;
    engine::Event<> OnSimulationStarted;
    engine::Event<> OnSimulationEnded;
    /// Owns every spawned entity, by id.
    std::map<int, std::unique_ptr<Entity>> entities;
    std::vector<ITickable*> tickables;
    std::vector<Bullet*> bullets;
    /// Every unit of the match in creation order, dead ones included.
    std::vector<Unit*> units;
    glm::ivec2 BorderStart{0, 0};
    glm::ivec2 BorderEnd{0, 0};
    /// The board side of this device's player, fixed for the match at Setup.
    ::Side LocalSide = ::Side::Left;
    /// Units of this match that have died so far. The match compares it across a turn change: a bomb that
    /// goes off there may have ended the match.
    int DeathCount = 0;

    /// Makes this the Instance, clears both flags, builds the boards and the border. `match` is what the
    /// rules reach the match through; it must outlive the simulation.
    void Setup(IMatch* match);
    IMatch* Match() const { return match; }

    /// +1 or -1: which way along x a team's units face (towards the other board).
    int FacingOf(Team team) const;
    /// The board a team stands on: the local player's is the one of the local side.
    const GridSystem::Grid& GetGrid(Team team) const;
    bool IsInGrid(Team team, glm::ivec2 position) const;
    bool IsInBorder(glm::ivec2 position) const;
    glm::ivec2 GetOnBorder(glm::ivec2 position) const;

    /// Constructs T(next id, name) at a logic position and keeps it.
    template <typename T>
    T& SpawnEntity(std::string name, glm::ivec2 scaledPosition) {
        const int id = CurrentEntityID++;
        auto entity = std::make_unique<T>(id, std::move(name));
        T& out = *entity;
        Keep(std::move(entity), scaledPosition);
        return out;
    }
    /// The same through a maker, for factories that choose the class at run time.
    Entity& SpawnEntity(const std::function<std::unique_ptr<Entity>(int id, std::string name)>& make, std::string name,
                        glm::ivec2 scaledPosition);
    void DestroyEntity(Entity& entity);

    void AddTickable(ITickable* t) { tickables.push_back(t); }
    void RemoveTickable(ITickable* t);
    void AddBullet(Bullet* b) { bullets.push_back(b); }
    void RemoveBullet(Bullet* b);
    void AddUnit(Unit* u) { units.push_back(u); }
    void RemoveUnit(Unit* u);

    /// Executes CurrentCommand, raises both events and starts the playback; nothing in a dry run.
    void StartSimulate();
    void Tick();
    void EndSimulate();
    bool CheckForSimulteEnd() const { return bullets.empty(); }

    /// A Logic line, silent in a dry run; the gate is tested before any formatting.
    template <typename... A>
    static void Log(std::string_view format, const A&... args) {
        if (Silent()) return;
        GameDebug::LogFormat(format, GameDebug::Logic, args...);
    }
    /// Whether logic lines are off now: in a dry run, or while the category is off.
    static bool Silent() { return (Instance && Instance->IgnoreSimulation) || !GameDebug::HasTag(GameDebug::Logic); }
    /// Whether a dry run is in progress.
    static bool DryRun() { return Instance && Instance->IgnoreSimulation; }

private:
    void Keep(std::unique_ptr<Entity> entity, glm::ivec2 position);
    IMatch* match = nullptr;
};

} // namespace Logic
