#include "battle/match/BotMatchMode.h"

#include "battle/logic/Unit.h"
#include "battle/match/GamePlayManager.h"
#include "battle/match/VisualUnit.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "foundation/Preferences.h"

namespace GameplaySystem::Modes {

BotMatchMode::BotMatchMode(Channel& c) : OnlineMatchMode(c) {}

void BotMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    OnlineMatchMode::Setup(gamePlayManager);
    auto* match = GamePlayManager;
    match->TurnManager.SubscribeTurnChangedAtOnce(match->Life(), [match](const Logic::TurnData& turn) {
        if (turn.Team == ::Team::Player && turn.Turn == 1) return;
        match->InputManager.canTouch = turn.Team == ::Team::Player;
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
    if (static_cast<int>(tick.TurnNumber) <= GamePlayManager->TurnManager.CurrentTurn()) {
        engine::log::Info("time-up {} is not past turn {}: ignored", tick.TurnNumber,
                          GamePlayManager->TurnManager.CurrentTurn());
        return;
    }
    GamePlayManager->TurnManager.CurrentTurn(static_cast<int>(tick.TurnNumber));
    engine::log::Info("Turn Changed. Recieved Turn Number{} from server", tick.TurnNumber);
    GamePlayManager->TurnManager.ChangeCurrentTeam();
}

void BotMatchMode::OnEndMatch(const Data::EndMatchData& data) {
    if (GamePlayManager) {
        std::string line =
            "GAME ENDED: DATA: winner " + std::string(data.Winner == ::Team::Player ? "Player" : "Opponent") + "  ";
        for (const auto& [id, pair] : GamePlayManager->AllData)
            line += "-unit name " + (pair->LogicUnit->Kind() ? pair->LogicUnit->Kind()->Key : std::string("?")) +
                    " Health " + std::to_string(pair->LogicUnit->Health());
        engine::log::Error("{}", line);
    }
    OnlineMatchMode::OnEndMatch(data);
}

void BotMatchMode::OnVerdict(const ServerConnection::Messages::Socket::EndMatchResponse& verdict) {
    Preferences::ChangeBotWins(std::to_string(verdict.LoserID()) == playerUser.ID ? -1 : +1);
}

} // namespace GameplaySystem::Modes
