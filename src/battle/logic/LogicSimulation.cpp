/*
 * Runs the logic world of a match: it lays out two mirrored boards, owns the spawned entities and
 * drives one command from start to end. Setup must come first, since it publishes Instance and
 * builds the boards that the team queries read. StartSimulate then executes the command, ticks
 * until no bullet is registered and hands over to playback, all within the one call.
 */
#include "battle/logic/LogicSimulation.h"

#include "battle/logic/Bullet.h"
#include "battle/logic/Command.h"
#include "battle/logic/Match.h"
#include "battle/logic/Unit.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"

#include <algorithm>

namespace Logic {

// OnDestroy runs while the entity is still registered. DestroyEntity then frees this object, so
// nothing may touch a member after that call. With no Instance only the hook runs.
void Entity::Destroy() {
    OnDestroy();
    if (LogicSimulation::Instance) LogicSimulation::Instance->DestroyEntity(*this);
}

LogicSimulation::~LogicSimulation() {
    // Units leave the collider registry as they go; the registry must not keep circles of a gone match.
    entities.clear();
    // Another simulation may have taken over Instance in its own Setup; that one must stay.
    if (Instance == this) Instance = nullptr;
}

void LogicSimulation::Setup(IMatch* matchServices) {
    Instance = this;
    match = matchServices;
    IgnoreSimulation = false;
    IgnoreVisual = false;
    LocalSide = Preferences::Side();
    const GamePlayBalance& balance = GamePlayBalance::Instance();
    const int l = balance.logicGridSize;
    const int w = balance.GridSize.x;
    const int h = balance.GridSize.y;
    const int g = balance.logicGridBetweenSize;
    const glm::ivec2 leftOrigin{0, 0};
    // Origin of the right board's outermost column; its columns step back towards the middle. With
    // w = 5, l = 100 and g = 50 it is 950: the inner column starts at 550, the left board ends at
    // 500, and the middle is 525.
    const int rightX = w * l + l * (w - 1) + g;
    CurrentMiddleX = 0 + w * l + g / 2;
    leftGrid.emplace(w, h, l, leftOrigin, [l](int x, int y) { return GridSystem::GridData{x, y, {x * l, y * l}}; });
    rightGrid.emplace(w, h, l, glm::ivec2{rightX, 0},
                      [l, rightX](int x, int y) { return GridSystem::GridData{x, y, {rightX - x * l, y * l}}; });
    // Row 6 is fixed: with seven rows the border reaches two cells past the boards on every side.
    BorderStart = leftGrid->GetGridData(0, 0).Position - glm::ivec2(2 * l, 2 * l);
    // A position is a lower-left corner, so one of the three cells covers the last cell itself and
    // two are the margin.
    BorderEnd = glm::ivec2(rightX, 6 * l) + glm::ivec2(3 * l, 3 * l);
}

// The local player takes LocalSide and the opponent the other. With LocalSide Right, Player faces
// -1 and Opponent +1. GetGrid makes the same choice, so the two must change together.
int LogicSimulation::FacingOf(Team team) const {
    const bool left = LocalSide == Side::Left;
    return (team == Team::Player) == left ? 1 : -1;
}

const GridSystem::Grid& LogicSimulation::GetGrid(Team team) const {
    const bool localLeft = LocalSide == Side::Left;
    const bool onLeft = (team == Team::Player) == localLeft;
    const auto& grid = onLeft ? leftGrid : rightGrid;
    if (!grid) throw std::bad_optional_access(); // the boards are built by the set-up
    return *grid;
}

bool LogicSimulation::IsInGrid(Team team, glm::ivec2 position) const {
    return GetGrid(team).Bound.Contains({static_cast<float>(position.x), static_cast<float>(position.y), 0.0f});
}

bool LogicSimulation::IsInBorder(glm::ivec2 p) const {
    return p.x >= BorderStart.x && p.y >= BorderStart.y && p.x <= BorderEnd.x && p.y <= BorderEnd.y;
}

glm::ivec2 LogicSimulation::GetOnBorder(glm::ivec2 p) const {
    return {std::clamp(p.x, BorderStart.x, BorderEnd.x), std::clamp(p.y, BorderStart.y, BorderEnd.y)};
}

Entity& LogicSimulation::SpawnEntity(const std::function<std::unique_ptr<Entity>(int, std::string)>& make,
                                     std::string name, glm::ivec2 scaledPosition) {
    const int id = CurrentEntityID++;
    auto entity = make(id, std::move(name));
    Entity& out = *entity;
    Keep(std::move(entity), scaledPosition);
    return out;
}

// tickables holds a bare pointer to an object that entities owns, so whoever erases the entity
// must drop that pointer first.
void LogicSimulation::Keep(std::unique_ptr<Entity> entity, glm::ivec2 position) {
    entity->Position = position;
    if (auto* tickable = dynamic_cast<ITickable*>(entity.get())) tickables.push_back(tickable);
    const int id = entity->EntityID;
    entities[id] = std::move(entity);
}

// The tickable goes before the erase, as the cast needs a living object and the list would
// otherwise keep a dangling pointer. The bullets and units lists are not touched here.
void LogicSimulation::DestroyEntity(Entity& entity) {
    if (auto* tickable = dynamic_cast<ITickable*>(&entity)) RemoveTickable(tickable);
    entities.erase(entity.EntityID);
}

void LogicSimulation::RemoveTickable(ITickable* t) { std::erase(tickables, t); }
void LogicSimulation::RemoveBullet(Bullet* b) { std::erase(bullets, b); }
void LogicSimulation::RemoveUnit(Unit* u) { std::erase(units, u); }

// The command executes before OnSimulationStarted is raised, so listeners find its results already
// in place. By the time this returns, OnSimulationEnded has been raised as well.
void LogicSimulation::StartSimulate() {
    if (IgnoreSimulation) return;
    Log("Started");
    if (CurrentCommand && match) CurrentCommand->Execute(*match);
    OnSimulationStarted.Invoke();
    Tick();
}

void LogicSimulation::Tick() {
    // Every shot resolves inside its command, so no bullet stays registered and this is one pass. A
    // bullet left registered by a tickable that never lets go would otherwise repeat this for ever.
    for (int pass = 0; pass < 1000; ++pass) {
        // An index survives the list growing during OnTick, and a tickable added then is ticked in
        // the same pass. After an erase the next one slides into slot i, so i stays.
        for (std::size_t i = 0; i < tickables.size();) {
            if (tickables[i]->OnTick())
                ++i;
            else
                tickables.erase(tickables.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Tested after the pass, so tickables get a tick even when no bullet was ever registered.
        if (CheckForSimulteEnd()) break;
    }
    EndSimulate();
}

// Listeners of OnSimulationEnded run before playback starts.
void LogicSimulation::EndSimulate() {
    Log("Ended");
    OnSimulationEnded.Invoke();
    if (!IgnoreVisual && match) match->StartPlayback();
}

} // namespace Logic
