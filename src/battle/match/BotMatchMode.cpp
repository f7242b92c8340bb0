#include "battle/match/BotMatchMode.h"

#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/VisualUnit.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "foundation/Preferences.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace GameplaySystem::Modes {

BotMatchMode::BotMatchMode(Channel& c) : OnlineMatchMode(c) {}

void BotMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    OnlineMatchMode::Setup(gamePlayManager);
    auto* match = GamePlayManager;
    match->TurnManager.SubscribeTurnChangedAtOnce(match->Life(), [match](const Logic::TurnData& turn) {
        if (turn.Team == ::Team::Player && turn.Turn == 1) return;
        match->InputManager.canTouch = turn.Team == ::Team::Player;
    });
    waitingTimeUp = 0;
    match->TurnManager.OnClockRanOut.Subscribe(match->Life(), [this] {
        if (waitingTimeUp != 0) TimeUp(waitingTimeUp);
    });
    channel.OnModeReady(*this);
}

engine::Task<> BotMatchMode::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    TurnTick tick;
    tick.RoomID = RoomID;
    tick.TurnNumber = static_cast<std::uint32_t>(GamePlayManager->TurnManager.CurrentTurn());
    tick.Type = CommandSystem::CommandType::UnitAction;
    tick.UserID = playerUser.ID; // the computer's commands too: the server knows one player here
    tick.Command = command;
    GamePlayManager->TurnManager.CurrentTurn(GamePlayManager->TurnManager.CurrentTurn() + 1);
    channel.EmitAction(RoomID, tick);
    co_await MatchMode::SendCommand(std::move(command));
}

void BotMatchMode::OnActionRecieved(TurnTick tick) {
    if (!GamePlayManager) return;
    if (!tick.RoomID.empty() && tick.RoomID != RoomID) return;
    if (tick.Type != CommandSystem::CommandType::TimeUp) return; // our own commands ran when they were sent
    const auto& turns = GamePlayManager->TurnManager;
    if (turns.RemainingTime > 0 || turns.IsChanging()) {
        // The server counts a turn from the tick before it, this device from the end of that tick's
        // playback: a time-up waits until our clock has run out (also one that comes while a shot plays
        // or the turn changes, which is for the turn that follows), so that a turn here is never cut short.
        waitingTimeUp = std::max(waitingTimeUp, tick.TurnNumber);
        return;
    }
    TimeUp(tick.TurnNumber);
}

void BotMatchMode::TimeUp(std::uint32_t turnNumber) {
    waitingTimeUp = 0;
    auto& turns = GamePlayManager->TurnManager;
    if (static_cast<int>(turnNumber) <= turns.CurrentTurn()) {
        engine::log::Info("time-up {} is not past turn {}: ignored", turnNumber, turns.CurrentTurn());
        return;
    }
    turns.CurrentTurn(static_cast<int>(turnNumber));
    engine::log::Info("Turn Changed. Recieved Turn Number{} from server", turnNumber);
    turns.ChangeCurrentTeam();
}

void BotMatchMode::OnEndMatch(const Data::EndMatchData& data) {
    if (GamePlayManager && !HasVerdict()) {
        // The end record as it is reported, then every unit's logic health beside the health it shows.
        const StartMatchConfig& start = StartConfig();
        const nlohmann::json record{{"playerOneID", start.PlayerOne.ID},
                                    {"playerTwoID", start.PlayerTwo.ID},
                                    {"userMatchUUID", start.UserMatchUUID},
                                    {"winnerID", data.Winner == ::Team::Player ? playerUser.ID : opponentUser.ID}};
        std::string line = "GAME ENDED: DATA: " + record.dump() + "  ";
        for (const auto& [id, pair] : GamePlayManager->AllData)
            line += "-unit name " + (pair->LogicUnit->Kind() ? pair->LogicUnit->Kind()->Key : std::string("?")) +
                    " Health " + std::to_string(pair->LogicUnit->Health()) + " visual health " +
                    (pair->VisualUnit ? std::to_string(pair->VisualUnit->Health()) : std::string("-"));
        engine::log::Error("{}", line);
    }
    OnlineMatchMode::OnEndMatch(data);
}

void BotMatchMode::OnVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) {
    Preferences::ChangeBotWins(std::to_string(verdict.LoserID()) == playerUser.ID ? -1 : +1);
}

} // namespace GameplaySystem::Modes
