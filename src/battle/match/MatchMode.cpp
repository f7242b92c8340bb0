/*
 * Holds the behaviour that modes share and override. Setup stores the controller that the other
 * operations work on, so it must come first; SetupMatch then fills that controller with players,
 * units and spells. SendCommand hands a command to the controller, and RecieveCommand starts its
 * simulation. The simulation hooks stop the clock and touch while a command plays, then check for
 * the end and pass the turn; the touch hook reopens input.
 */
#include "battle/match/MatchMode.h"

#include "battle/logic/Command.h"
#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "engine/core/Random.h"
#include "foundation/Sound.h"

#include <algorithm>
#include <string>

namespace GameplaySystem::Modes {

const std::string MatchMode::ZeroUUID = "00000000-0000-0000-0000-000000000000";

void MatchMode::Setup(::GamePlayManager& gamePlayManager) {
    GamePlayManager = &gamePlayManager;
    SFXSystem::SoundManager::Instance().ChangeBGM("music-game-" + std::to_string(engine::Random::Range(1, 5)), 0);
}

void MatchMode::SetupMatch(const Data::MatchData& matchData) {
    // The records come first because CreateUnits and CreateSpells read the teams from them.
    Players players = CreatePlayerData();
    GamePlayManager->PlayerData = std::move(players.Player);
    GamePlayManager->OpponentData = std::move(players.Opponent);
    GamePlayManager->AllData.clear();
    GamePlayManager->AllSpell.clear();
    // Each side's record takes its turn changes before any unit exists.
    for (auto* side : {GamePlayManager->PlayerData.get(), GamePlayManager->OpponentData.get()})
        GamePlayManager->TurnManager.SubscribeTurnChangedAtOnce(
            GamePlayManager->Life(), [side](const Logic::TurnData& turn) { side->OnTurnChanged(turn); });
    CreateUnits(matchData);
    CreateSpells(matchData);
}

void MatchMode::CreateUnits(const Data::MatchData& matchData) {
    const auto make = [this](const Data::DeckData::UnitData& unit, ::Team team) {
        // One unit that cannot be made aborts the whole set-up: the exception leaves CreateUnits,
        // and neither the remaining units nor the spells are made.
        if (!GamePlayManager->MakeUnit(unit, team))
            throw DeckError("unit " + std::to_string(unit.UnitID) + " at level " + std::to_string(unit.Level) +
                            " cannot be placed at " + std::to_string(unit.Cord.x) + "," + std::to_string(unit.Cord.y));
    };
    for (const auto& unit : matchData.PlayerDeck.Units)
        make(unit, GamePlayManager->PlayerData->Team);
    for (const auto& unit : matchData.OpponentDeck.Units)
        make(unit, GamePlayManager->OpponentData->Team);
}

void MatchMode::CreateSpells(const Data::MatchData& matchData) {
    for (const auto& spell : matchData.PlayerDeck.Spells)
        GamePlayManager->MakeSpell(spell, GamePlayManager->PlayerData->Team);
    for (const auto& spell : matchData.OpponentDeck.Spells)
        GamePlayManager->MakeSpell(spell, GamePlayManager->OpponentData->Team);
}

const Logic::UnitBalance* MatchMode::GetUnitData(std::uint32_t unitID, std::uint32_t level) {
    return GamePlayManager->Catalog().GetServerBalance(unitID, level);
}

const Logic::UnitBalance* MatchMode::GetUnitUltimateData(std::uint32_t unitID, std::uint32_t level) {
    return GamePlayManager->Catalog().GetUltimateServerBalance(unitID, level);
}

MatchMode::Players MatchMode::CreatePlayerData() {
    Players players;
    players.Player = std::make_unique<Data::PlayerData>(true, ::Team::Player, "Player 1", 0, 7);
    players.Opponent = std::make_unique<Data::PlayerData>(true, ::Team::Opponent, "Player 2", 0, 7);
    return players;
}

engine::Task<Data::MatchStartData> MatchMode::StartMatch() {
    GamePlayManager->ChangeState(::GamePlayManager::GameState::Playing);
    co_return Data::MatchStartData{::Team::Player};
}

Data::EndMatchData MatchMode::CheckEndData(const Data::PlayerData& playerData, const Data::PlayerData& opponentData) {
    const auto counted = [this](const Data::PlayerData& side) {
        return std::count_if(side.Deck().begin(), side.Deck().end(), [this](const Data::UniversalUnitData* unit) {
            // Both tests must pass to count: with one dead unit and a living unit of id 6, a side
            // has count 0 under the default ignore list and loses. A side with no units also
            // counts 0.
            return !unit->IsDead() && !InEndGameUnitIgnore(unit->UnitID());
        });
    };
    // The order decides a double wipe-out: when both counts are 0, the player's side is the loser.
    if (counted(playerData) == 0) return {true, opponentData.Team, playerData.Team};
    if (counted(opponentData) == 0) return {true, playerData.Team, opponentData.Team};
    return {false, ::Team::Player, ::Team::Player};
}

void MatchMode::OnLogicSimulationStarted() {
    GamePlayManager->TurnManager.IsCounting(false);
    GamePlayManager->InputManager.canTouch = false;
}

void MatchMode::OnVisualSimulationEnded() {
    GamePlayManager->CheckForGameEnd();
    GamePlayManager->TurnManager.ChangeCurrentTeam();
}

engine::Task<> MatchMode::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    // Closed before the command is handed on, so a second one cannot be issued by touch while this
    // one runs.
    GamePlayManager->InputManager.canTouch = false;
    GamePlayManager->RecieveCommand(std::move(command));
    co_return;
}

engine::Task<> MatchMode::RecieveCommand(std::shared_ptr<CommandSystem::Command> command) {
    GamePlayManager->StartSimulation(std::move(command));
    co_return;
}

bool MatchMode::InEndGameUnitIgnore(std::uint32_t unitID) const {
    return std::find(EndGameIgnoreIds.begin(), EndGameIgnoreIds.end(), unitID) != EndGameIgnoreIds.end();
}

void MatchMode::InstallTouchHook(bool onlyForPlayer) {
    ::GamePlayManager* match = GamePlayManager;
    // Captures the controller, not the mode: the mode is reused and its controller pointer moves
    // to the next match, while this hook belongs to one match's life.
    match->TurnManager.SubscribeTurnChangedAtOnce(match->Life(), [match, onlyForPlayer](const Logic::TurnData& turn) {
        // With onlyForPlayer the opponent's turn yields false and closes touch; without it the
        // value is true at each turn change.
        match->InputManager.canTouch = !onlyForPlayer || turn.Team == ::Team::Player;
    });
}

MatchModeContainer& MatchModeContainer::Instance() {
    static MatchModeContainer container;
    return container;
}

} // namespace GameplaySystem::Modes
