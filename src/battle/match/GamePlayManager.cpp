/*
 * Runs one match from set-up to its end by joining the mode, the logic world, the playback queue
 * and the turn manager. Setup wires their events to the mode and has it set up its match data;
 * MakeUnit and MakeSpell turn deck entries into unit pairs and spells and register them by id.
 * Commands go to the mode, and StartSimulation runs one in the logic world and sees that a
 * playback follows. CheckForGameEnd asks the mode for the result and EndMatch acts on it once.
 * Setup must have succeeded before StartMatch or StartSimulation, which use pointers it fills
 * without checking them.
 */
#include "battle/match/GamePlayManager.h"

#include "battle/logic/Command.h"
#include "battle/logic/Physics.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/VisualUnit.h"
#include "engine/core/Log.h"
#include "engine/tasks/Scheduler.h"
#include "foundation/AssetManager.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Preferences.h"

#include <nlohmann/json.hpp>

using GameplaySystem::Data::EndMatchData;
using GameplaySystem::Data::UniversalUnitData;
using GameplaySystem::Modes::MatchMode;
using GameplaySystem::Modes::MatchModeContainer;

namespace {
const char* TeamName(::Team team) { return team == ::Team::Player ? "Player" : "Opponent"; }
// The task is a by-value parameter, so it lives in this coroutine's own frame and stays alive for
// as long as the await lasts, after the caller has returned.
engine::Task<> Run(engine::Task<> task) { co_await std::move(task); }

/// The playback of a command that showed nothing: over in its first frame.
struct NothingToShow : Visual::VisualCommandItem {
    void OnExecute() override { SetDone(true); }
    void Tick() override {}
    void OnExit() override {}
};
} // namespace

GamePlayManager::GamePlayManager(IUnitCatalog& catalog) : catalog(catalog) {}

// Dispose runs while all members still exist, so the mode can reach the simulations and players as
// it lets go. The members then go in reverse order of declaration, life first. Instance is cleared
// only if it still names this match, since a later match may have taken its place.
GamePlayManager::~GamePlayManager() {
    Dispose();
    if (Instance == this) Instance = nullptr;
}

// The order matters: Instance and the mode come first because later steps reach the match through
// them, both simulations and the turn hooks must stand before the mode sets up its decks, and the
// events at the end assume finished decks. On false the caller should drop the match;
// OnSetupFailed has then already been raised.
bool GamePlayManager::Setup() {
    Instance = this;
    // A mode chosen beforehand wins; the container's default is used only when none was chosen.
    MatchMode* mode =
        MatchMode::CurrentGameMode ? MatchMode::CurrentGameMode : MatchModeContainer::Instance().defaultMatchMode;
    if (!mode) {
        engine::log::Error("no match mode chosen and no default mode");
        OnSetupFailed.Invoke("no match mode");
        return false;
    }
    SetMatchMode(*mode);
    InputManager.Setup(*this);
    GameDebug::LogFormat("Initializing Game Mode: {0}", GameDebug::Match, mode->Name());
    mode->Setup(*this);
    PreloadEffects();
    RaycastSystem::Physics::Setup();

    LogicSimulation = std::make_unique<Logic::LogicSimulation>();
    LogicSimulation->Setup(this);
    // The handlers read CurrentGameMode when the event is raised, not now, so a mode set later
    // with SetMatchMode would receive them.
    LogicSimulation->OnSimulationStarted.Subscribe(life, [this] { CurrentGameMode->OnLogicSimulationStarted(); });
    LogicSimulation->OnSimulationEnded.Subscribe(life, [this] { CurrentGameMode->OnLogicSimulationEnded(); });

    VisualSimulation = std::make_unique<Visual::VisualSimulation>();
    VisualSimulation->Setup();
    VisualSimulation->OnSimulationEnded.Subscribe(life, [this] { CurrentGameMode->OnVisualSimulationEnded(); });
    VisualSimulation->OnSimulationStarted.Subscribe(life, [this] { CurrentGameMode->OnVisualSimulationStarted(); });

    TurnManager.Setup(mode->MatchLocalConfig.CanTurnManagerChangeTurn, mode->MatchLocalConfig.HasTimer,
                      [this] { return IsPlaying(); });
    // First of the turn hooks: the deaths before a change, so that the end check after it knows whether
    // the change's own hooks (a bomb going off) killed a unit.
    TurnManager.SubscribeTurnChangedAtOnce(life, [this](const Logic::TurnData&) {
        // With 3 deaths before the change and a hook that kills one unit, this holds 3 while
        // DeathCount becomes 4, and OnTurnHooksDone checks for the end. Equal numbers skip that
        // check.
        deathsAtTurnStart = LogicSimulation->DeathCount;
        ++turnChanges;
    });
    TurnManager.OnTurnHooksDone.Subscribe(life, [this](const Logic::TurnData&) {
        // The IsPlaying test keeps a change outside of play, or after the end, from asking the
        // mode for a result.
        if (IsPlaying() && LogicSimulation->DeathCount != deathsAtTurnStart) CheckForGameEnd();
    });
    OnMatchStarted.Subscribe(
        life, [this](const GameplaySystem::Data::MatchStartData& data) { TurnManager.OnMatchStarted(data); });

    // Only DeckError is turned into a failed set-up; any other exception passes through to the
    // caller.
    try {
        mode->SetupMatch(mode->GetMatchData());
    } catch (const MatchMode::DeckError& error) {
        engine::log::Error("the match cannot be set up: {}", error.what());
        OnSetupFailed.Invoke(error.what());
        return false;
    }
    OnDecksBuilt.Invoke();
    // After every unit's and HUD's hook, as a popup that joined the hooks during play would be.
    TurnManager.SubscribeTurnChangedAtOnce(life, [this](const Logic::TurnData&) { ShowPerfectShots(); });
    setupDone.Invoke();                             // the towers hand out their auras here
    if (mode->IsBot() && StartBot) StartBot(*this); // after the screen and the auras stand
    return true;
}

void GamePlayManager::SetMatchMode(MatchMode& mode) { CurrentGameMode = &mode; }

// An empty reference is skipped, and a template that fails to load is just not held. Nothing waits
// for these loads, so set-up goes on while they run.
void GamePlayManager::PreloadEffects() {
    const auto& assets = AssetManager::Instance();
    for (const engine::AssetRef& ref : {assets.ExplosionObject, assets.FireObject}) {
        if (ref.Empty()) continue;
        engine::Scheduler::Main().Start(
            [](GamePlayManager* self, engine::AssetRef effect) -> engine::Task<> {
                // The coroutine lambda captures nothing and takes its values as parameters.
                // Parameters are copied into the coroutine's frame, while captures would belong to
                // the temporary lambda and be gone after the first suspension.
                auto loaded = co_await engine::LoadTemplateAsync(std::move(effect));
                if (loaded) self->_assetReferences.push_back(std::move(loaded));
            }(this, ref),
            life);
    }
}

// Returns at once; OnMatchStarted is raised only when the mode's own start has finished, which may
// be frames later. The TurnManager subscription made in Setup then receives the data.
void GamePlayManager::StartMatch() {
    engine::Scheduler::Main().Start(
        [](GamePlayManager* self, MatchMode* mode) -> engine::Task<> {
            const auto data = co_await mode->StartMatch();
            GameDebug::Log("Match Started", GameDebug::Match);
            self->OnMatchStarted.Invoke(data);
        }(this, CurrentGameMode),
        life);
}

void GamePlayManager::ChangeState(GameState state) {
    State = state;
    OnStateChanged.Invoke(state);
}

// Playback advances before the clock, so whatever a playback triggers when it ends in this frame
// is done before the turn timer moves. VisualSimulation is null until Setup has made it.
void GamePlayManager::Tick(float seconds) {
    if (VisualSimulation) VisualSimulation->Tick(seconds);
    TurnManager.Tick(seconds);
}

void GamePlayManager::Dispose() {
    // The mode is told to let go only if it still belongs to this match, as another match may have
    // claimed it. Clearing the pointer also makes a second call, such as the destructor's after an
    // explicit one, do nothing.
    if (CurrentGameMode && CurrentGameMode->GamePlayManager == this) {
        CurrentGameMode->Dispose();
        CurrentGameMode->GamePlayManager = nullptr;
    }
}

// Every check comes before the spawn, so a refused entry returns null and leaves no half-made unit
// in the logic world, the player's list or AllData.
UniversalUnitData* GamePlayManager::MakeUnit(const GameplaySystem::Data::DeckData::UnitData& entry, ::Team team) {
    const Logic::UnitKindBalance* kind = catalog.GetBalance(entry.UnitID);
    const Logic::UnitBalance* balance = GetUnitData(entry.UnitID, entry.Level);
    // The ultimate's numbers at the unit's level must exist too: without them its ultimate can't be armed.
    const Logic::UnitBalance* ultimate = GetUnitUltimateData(entry.UnitID, entry.Level);
    const auto maker = kind ? Logic::FindUnitKind(kind->Key) : nullptr;
    if (kind) GameDebug::Log("Unit Type Found " + (maker ? "Logic." + kind->Key : std::string()), GameDebug::Logic);
    if (!kind || !balance || !ultimate || !maker) {
        engine::log::Error("no unit {} at level {} to place", entry.UnitID, entry.Level);
        return nullptr;
    }
    const auto& grid = LogicSimulation->GetGrid(team);
    // Cells count from 0: on a grid of Width 5, x may be 0 to 4, and 5 is refused. GetCenter is
    // therefore asked only for cells on the board.
    if (entry.Cord.x < 0 || entry.Cord.y < 0 || entry.Cord.x >= grid.Width || entry.Cord.y >= grid.Height) {
        engine::log::Error("unit {} placed off the board at {},{}", entry.UnitID, entry.Cord.x, entry.Cord.y);
        return nullptr;
    }
    // The cast is unchecked, so every maker found by FindUnitKind has to produce a Logic::Unit.
    auto& logicUnit = static_cast<Logic::Unit&>(LogicSimulation->SpawnEntity(
        [maker](int id, std::string name) -> std::unique_ptr<Logic::Entity> { return maker(id, std::move(name)); },
        std::string(TeamName(team)) + " Unit ", grid.GetCenter(entry.Cord)));
    auto& pair = GetPlayerData(team).AddUnit(
        std::make_unique<UniversalUnitData>(entry.Cord.x, entry.Cord.y, &logicUnit, nullptr));
    // Registered before the unit's own Setup, so a lookup by entity id during that call already
    // finds the pair, with VisualUnit still null. The map only borrows the pair; the player data
    // owns it.
    AllData[logicUnit.EntityID] = &pair;
    logicUnit.Setup(*kind, kind->ID, entry.UUID, entry.Cord.x, entry.Cord.y, entry.Level, *balance, team);
    // The scene half is made from the set-up logic half, so it can read its kind, team and numbers.
    pair.VisualUnit = catalog.MakeVisual(logicUnit, grid.GetCenterVisual(entry.Cord));
    if (pair.VisualUnit) pair.VisualUnit->Setup(logicUnit);
    return &pair;
}

// Spell numbers run across both teams in order of creation. The first button made gets 0, the next
// 1, and a button that fails uses up no number, so AllSpell has no gaps.
SpellSystem::SpellUI* GamePlayManager::MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team) {
    SpellSystem::SpellUI* button = catalog.MakeSpell(spell, team);
    if (!button) return nullptr; // nothing is registered for a button that could not be made
    button->GetSpell()->SetSpellID(spellIDIndex);
    GetPlayerData(team).AddSpell(button, spell.Index);
    AllSpell[spellIDIndex++] = button->GetSpell();
    return button;
}

const Logic::UnitBalance* GamePlayManager::GetUnitData(std::uint32_t unitID, std::uint32_t level) {
    return CurrentGameMode ? CurrentGameMode->GetUnitData(unitID, level) : nullptr;
}

const Logic::UnitBalance* GamePlayManager::GetUnitUltimateData(std::uint32_t unitID, std::uint32_t level) {
    return CurrentGameMode ? CurrentGameMode->GetUnitUltimateData(unitID, level) : nullptr;
}

// Hands the command to the mode as a scheduled task and returns without waiting for it. Without a
// mode or a command it does nothing.
void GamePlayManager::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    if (!CurrentGameMode || !command) return;
    engine::Scheduler::Main().Start(Run(CurrentGameMode->SendCommand(std::move(command))), life);
}

void GamePlayManager::RecieveCommand(std::shared_ptr<CommandSystem::Command> command) {
    if (!CurrentGameMode || !command) return;
    engine::Scheduler::Main().Start(Run(CurrentGameMode->RecieveCommand(std::move(command))), life);
}

// Must follow a successful Setup, as LogicSimulation is used unchecked. The command is stored
// first, so that it is in place for everything the simulation runs.
void GamePlayManager::StartSimulation(std::shared_ptr<CommandSystem::Command> command) {
    LogicSimulation->CurrentCommand = std::move(command);
    LogicSimulation->StartSimulate();
    // A command that queued no step (a shooter without a scene half, a unit this match lacks) still ends
    // its turn: without a playback nothing would ever pass it. A replay plays what it queued at its end.
    if (LogicSimulation->IgnoreVisual || Logic::LogicSimulation::DryRun() || !VisualSimulation) return;
    // Only an idle, empty queue gets the placeholder. If something is playing or queued, that
    // playback brings the end of the simulation by itself.
    if (!VisualSimulation->IsExecuting && VisualSimulation->Count() == 0) {
        VisualSimulation->AddCommand(std::make_shared<NothingToShow>());
        VisualSimulation->StartSimulate();
    }
}

// Does nothing until both players exist. The mode alone decides whether the match is over; an
// unfinished result changes nothing here.
void GamePlayManager::CheckForGameEnd() {
    if (!CurrentGameMode || !PlayerData || !OpponentData) return;
    const EndMatchData data = CurrentGameMode->CheckEndData(*PlayerData, *OpponentData);
    // The JSON record is built only when the Match tag is on, which spares the work on ordinary
    // checks.
    if (GameDebug::HasTag(GameDebug::Match)) {
        const nlohmann::json record{{"IsFinishd", data.IsFinishd},
                                    {"Winner", static_cast<int>(data.Winner)},
                                    {"Loser", static_cast<int>(data.Loser)}};
        GameDebug::Log("Check for end Game Condition data: " + record.dump(), GameDebug::Match);
    }
    if (data.IsFinishd) EndMatch(data);
}

void GamePlayManager::EndMatch(const EndMatchData& data) {
    if (State == GameState::Ended) return; // a match ends once
    // Set before the mode and the listeners are called, so that if one of them calls EndMatch
    // again, the guard above stops it.
    State = GameState::Ended;
    TurnManager.Stop();
    GameDebug::LogFormat("Match Ended {0} Winner {1} Loser ", GameDebug::Match, TeamName(data.Winner),
                         TeamName(data.Loser));
    if (CurrentGameMode) CurrentGameMode->OnEndMatch(data);
    OnMatchEnded.Invoke(data);
}

UniversalUnitData* GamePlayManager::GetUnitData(int entityID) {
    const auto it = AllData.find(entityID);
    if (it != AllData.end()) return it->second;
    engine::log::Info("No Data found with ID {}", entityID);
    return nullptr;
}

// Any team other than the local player's yields the opponent. Both players must exist, since
// neither pointer is checked.
GameplaySystem::Data::PlayerData& GamePlayManager::GetPlayerData(::Team team) {
    return team == PlayerData->Team ? *PlayerData : *OpponentData;
}

void GamePlayManager::SubscribeTurnChanged(const engine::LifeToken& owner,
                                           std::function<void(const Logic::TurnData&)> handler) {
    TurnManager.SubscribeTurnChangedAtOnce(owner, std::move(handler));
}

// With turnChanges at 3, a shot is due at change 4. The first turn hook raises the count to 4 and
// the last one shows the shot. A shot made by a hook in between is marked 5 and stays for the next
// change.
void GamePlayManager::ShowPerfectShot(Logic::Unit& unit) {
    if (Logic::LogicSimulation::DryRun()) return;
    // Shown when the next turn begins; one made by a turn change's own hooks waits for the change after.
    perfectShots.push_back({unit.EntityID, turnChanges + 1});
}

// Due shots are moved to a list of their own before any event is raised, so a listener may cause a
// new perfect shot without disturbing the loop. A unit no longer found, or without its logic half,
// is passed over.
void GamePlayManager::ShowPerfectShots() {
    std::vector<PendingPerfectShot> due;
    std::erase_if(perfectShots, [&](const PendingPerfectShot& shot) {
        if (shot.shownAt > turnChanges) return false;
        due.push_back(shot);
        return true;
    });
    for (const PendingPerfectShot& shot : due)
        if (const auto it = AllData.find(shot.entityID); it != AllData.end() && it->second->LogicUnit)
            OnPerfectShot.Invoke(*it->second->LogicUnit);
}

void GamePlayManager::StartPlayback() {
    if (VisualSimulation) VisualSimulation->StartSimulate();
}

// The logic position is divided by the cell size to get scene units: with a logicGridSize of 100,
// a centre at 250,150 gives 2.5,1.5. A size of 0 or less divides by 1. LogicUnit must be set
// whenever VisualUnit is null.
glm::vec2 UniversalUnitData::Position() const {
    if (VisualUnit) return VisualUnit->Position();
    // A unit without a scene half stands where its logic half does.
    const float cell = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
    return glm::vec2(LogicUnit->CenterPosition()) / (cell > 0 ? cell : 1.0f);
}
