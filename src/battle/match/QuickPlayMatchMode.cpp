#include "battle/match/QuickPlayMatchMode.h"

#include "battle/logic/Command.h"
#include "battle/match/Commands.h"
#include "battle/match/GamePlayManager.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "foundation/Preferences.h"

namespace GameplaySystem::Modes {

QuickPlayMatchMode::QuickPlayMatchMode(Channel& c) : OnlineMatchMode(c) {}

void QuickPlayMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    _onlineTurnQueue = std::make_unique<OnlineTurnQueue>(host, channel);
    waiting.clear();
    applied = 0;
    running = false;
    firstTurn = false;
    OnlineMatchMode::Setup(gamePlayManager);
    auto* match = GamePlayManager;
    match->TurnManager.changeCurrentTeam = [this] { ChangeTurn(); };
    match->TurnManager.SubscribeTurnChangedAtOnce(match->Life(), [this, match](const Logic::TurnData& turn) {
        // Touch comes back only on our turn, and only once every tick received has run.
        match->InputManager.canTouch = waiting.empty() && turn.Team == ::Team::Player;
    });
    channel.OnModeReady(*this);
}

engine::Task<Data::MatchStartData> QuickPlayMatchMode::StartMatch() {
    // Last of the turn's after-hooks, so that every other one sees the turn as it began before the next
    // tick runs.
    GamePlayManager->TurnManager.OnAfterTurnChanged.Subscribe(GamePlayManager->Life(), [this](const Logic::TurnData&) {
        firstTurn = true;
        Pump();
    });
    GamePlayManager->ChangeState(::GamePlayManager::GameState::Playing);
    co_return Data::MatchStartData{IsPlayerOne ? ::Team::Player : ::Team::Opponent};
}

bool QuickPlayMatchMode::OfOurSide(const CommandSystem::Command& command) const {
    const auto unitOfOurs = [this](int id) {
        const auto* unit = GamePlayManager->GetUnitData(id);
        return unit && unit->Team() == ::Team::Player;
    };
    if (const auto* shot = dynamic_cast<const CommandSystem::UnitCommand*>(&command))
        return unitOfOurs(shot->ShooterID);
    if (const auto* ultimate = dynamic_cast<const CommandSystem::UltimateUnitCommand*>(&command))
        return unitOfOurs(ultimate->ShooterID);
    if (const auto* cast = dynamic_cast<const CommandSystem::SpellCommand*>(&command))
        return cast->Team == ::Team::Player;
    return true;
}

engine::Task<> QuickPlayMatchMode::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    // The other side's commands are the peer's to send: one sent from here would reach the server as our
    // next turn's tick, and both devices would refuse it and pass that turn.
    if (!command || !OfOurSide(*command)) {
        engine::log::Error("a command for the other side is not sent");
        co_return;
    }
    GamePlayManager->InputManager.canTouch = false;
    engine::log::Info("sending command");
    TurnTick tick;
    // The number this device last saw: the server relays the tick as the next one.
    tick.TurnNumber = _onlineTurnQueue ? _onlineTurnQueue->TurnNumber : 0;
    tick.RoomID = RoomID;
    tick.Type = CommandSystem::CommandType::UnitAction;
    tick.UserID = playerUser.ID;
    tick.Command = std::move(command);
    channel.EmitAction(RoomID, tick);
    co_return;
}

void QuickPlayMatchMode::Dispose() {
    OnlineMatchMode::Dispose();
    _onlineTurnQueue.reset();
    waiting.clear();
}

void QuickPlayMatchMode::OnActionRecieved(TurnTick tick) {
    if (!GamePlayManager || GamePlayManager->ignoreCommands || !_onlineTurnQueue) return;
    if (!tick.RoomID.empty() && tick.RoomID != RoomID) {
        engine::log::Info("a tick of room {} is dropped", tick.RoomID);
        return;
    }
    if (!_onlineTurnQueue->Add(tick)) return;
    waiting.push_back(std::move(tick));
    Pump();
}

void QuickPlayMatchMode::OnGetTicks(std::vector<TurnTick>&& ticks) {
    if (!GamePlayManager || !_onlineTurnQueue) return;
    std::erase_if(ticks, [this](const TurnTick& t) { return !t.RoomID.empty() && t.RoomID != RoomID; });
    _onlineTurnQueue->OnGetTicks(std::move(ticks));
    Pump();
}

void QuickPlayMatchMode::Host::OnTickReplayed(const TurnTick& tick) { mode.waiting.push_back(tick); }

::Team QuickPlayMatchMode::GetTurn(std::uint32_t turnNumber) const {
    const bool playerOnes = turnNumber % 2 == 0;
    return playerOnes == IsPlayerOne ? ::Team::Player : ::Team::Opponent;
}

void QuickPlayMatchMode::Mirror(TurnTick& tick) const {
    if (!tick.Command || tick.UserID == playerUser.ID) return;
    if (tick.Command->Side == Preferences::Side()) tick.Command->ViseVersa();
    if (auto* spell = dynamic_cast<CommandSystem::SpellCommand*>(tick.Command.get())) spell->TeamViseVersa();
}

void QuickPlayMatchMode::ChangeTurn() {
    if (!GamePlayManager || !GamePlayManager->IsPlaying()) return;
    GamePlayManager->TurnManager.ChangeCurrentTeam(GetTurn(applied));
}

bool QuickPlayMatchMode::Idle() const {
    return GamePlayManager && GamePlayManager->IsPlaying() && firstTurn && !running &&
           !GamePlayManager->TurnManager.IsChanging() &&
           !(GamePlayManager->VisualSimulation && GamePlayManager->VisualSimulation->IsExecuting);
}

void QuickPlayMatchMode::Pump() {
    while (!waiting.empty() && Idle()) {
        TurnTick tick = std::move(waiting.front());
        waiting.pop_front();
        Run(std::move(tick));
    }
    // Ticks that can no longer run (the match ended) are dropped.
    if (GamePlayManager && !GamePlayManager->IsPlaying() &&
        GamePlayManager->State != ::GamePlayManager::GameState::Loading)
        waiting.clear();
}

void QuickPlayMatchMode::Run(TurnTick tick) {
    applied = tick.TurnNumber;
    GamePlayManager->TurnManager.CurrentTurn(static_cast<int>(applied));
    Mirror(tick);
    if (!tick.Command || !MayRun(tick)) {
        // A time-up, or a command that can't run here nor on the peer: the turn passes.
        ChangeTurn();
        return;
    }
    GameDebug::Log("Recieve Command " + tick.Command->ClassType, GameDebug::Socket);
    running = true;
    GamePlayManager->RecieveCommand(std::move(tick.Command));
    // A command whose playback has no step ends here.
    if (running && !(GamePlayManager->VisualSimulation && GamePlayManager->VisualSimulation->IsExecuting))
        OnVisualSimulationEnded();
}

void QuickPlayMatchMode::OnVisualSimulationEnded() {
    if (!GamePlayManager) return;
    const bool ownTick = running;
    running = false;
    GamePlayManager->CheckForGameEnd();
    if (ownTick) ChangeTurn();
    Pump();
}

} // namespace GameplaySystem::Modes
