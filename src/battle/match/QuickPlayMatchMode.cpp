#include "battle/match/QuickPlayMatchMode.h"

#include "battle/logic/Command.h"
#include "battle/match/Commands.h"
#include "battle/match/GamePlayManager.h"
#include "engine/core/Log.h"
#include "foundation/GameDebug.h"
#include "foundation/Preferences.h"

namespace GameplaySystem::Modes {

namespace {

Data::DeckData DeckOf(const TinyUser& user) {
    Data::DeckData deck;
    int spellIndex = 0;
    for (const auto& item : user.Deck) {
        if (item.Type == 1 || item.Type == 2)
            deck.Units.emplace_back(item.ArmyID, item.UUID, item.Level, item.X, item.Y);
        else if (item.Type == 3)
            deck.Spells.emplace_back(static_cast<int>(item.ArmyID), item.UUID, static_cast<int>(item.Level),
                                     spellIndex++);
    }
    return deck;
}
} // namespace

QuickPlayMatchMode::QuickPlayMatchMode(Channel& c)
    : MatchMode(Modes::MatchLocalConfig{true, false, true, false}), channel(c) {}

void QuickPlayMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    _onlineTurnQueue = std::make_unique<OnlineTurnQueue>(host, channel, [this](TurnTick& tick) { Mirror(tick); });
    MatchMode::Setup(gamePlayManager);
    RoomID = startMatchConfig.RoomID;
    IsPlayerOne = startMatchConfig.PlayerOne.ID == channel.UserID();
    playerUser = IsPlayerOne ? startMatchConfig.PlayerOne : startMatchConfig.PlayerTwo;
    opponentUser = IsPlayerOne ? startMatchConfig.PlayerTwo : startMatchConfig.PlayerOne;
    auto* match = GamePlayManager;
    match->TurnManager.changeCurrentTeam = [this] { ChangeTurn(); };
    const bool one = IsPlayerOne;
    match->TurnManager.SubscribeTurnChangedAtOnce(match->Life(), [match, one](const Logic::TurnData& turn) {
        match->InputManager.canTouch = (turn.Turn % 2 == 0) == one;
    });
}

MatchMode::Players QuickPlayMatchMode::CreatePlayerData() {
    return {
        std::make_unique<Data::PlayerData>(true, ::Team::Player, playerUser.Username, playerUser.Flag, playerUser.Mmp),
        std::make_unique<Data::PlayerData>(false, ::Team::Opponent, opponentUser.Username, opponentUser.Flag,
                                           opponentUser.Mmp)};
}

Data::MatchData QuickPlayMatchMode::GetMatchData() {
    GameDebug::LogFormat("playerUser ID {0} Username {1} units Count {2} Opponent ID {3} Username {4} units Count {5}",
                         GameDebug::Match, playerUser.ID, playerUser.Username, playerUser.Deck.size(), opponentUser.ID,
                         opponentUser.Username, opponentUser.Deck.size());
    return {DeckOf(playerUser), DeckOf(opponentUser)};
}

void QuickPlayMatchMode::CreateUnits(const Data::MatchData& matchData) {
    // Player one's units first on both phones: the entity ids agree.
    if (IsPlayerOne) {
        MatchMode::CreateUnits(matchData);
        return;
    }
    const auto make = [this](const Data::DeckData& deck, ::Team team) {
        for (const auto& unit : deck.Units)
            if (!GamePlayManager->MakeUnit(unit, team))
                throw DeckError("unit " + std::to_string(unit.UnitID) + " cannot be placed");
    };
    make(matchData.OpponentDeck, GamePlayManager->OpponentData->Team);
    make(matchData.PlayerDeck, GamePlayManager->PlayerData->Team);
}

engine::Task<Data::MatchStartData> QuickPlayMatchMode::StartMatch() {
    GamePlayManager->ChangeState(::GamePlayManager::GameState::Playing);
    co_return Data::MatchStartData{IsPlayerOne ? ::Team::Player : ::Team::Opponent};
}

void QuickPlayMatchMode::OnEndMatch(const Data::EndMatchData& data) {
    channel.EmitEndMatch(RoomID, data.Winner == ::Team::Player ? playerUser.ID : opponentUser.ID);
}

engine::Task<> QuickPlayMatchMode::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    GamePlayManager->InputManager.canTouch = false;
    engine::log::Info("sending command");
    TurnTick tick;
    tick.TurnNumber = static_cast<std::uint32_t>(GamePlayManager->TurnManager.CurrentTurn());
    tick.Type = CommandSystem::CommandType::UnitAction;
    tick.UserID = playerUser.ID;
    tick.Command = std::move(command);
    channel.EmitAction(RoomID, tick);
    co_return;
}

void QuickPlayMatchMode::Dispose() { _onlineTurnQueue.reset(); }

void QuickPlayMatchMode::OnActionRecieved(TurnTick tick) {
    if (!GamePlayManager || GamePlayManager->ignoreCommands || !_onlineTurnQueue) return;
    if (!_onlineTurnQueue->Add(tick)) return;
    if (!tick.Command) {
        GamePlayManager->TurnManager.ChangeCurrentTeam();
        return;
    }
    Mirror(tick);
    GamePlayManager->RecieveCommand(std::move(tick.Command));
}

void QuickPlayMatchMode::OnGetTicks(std::vector<TurnTick> ticks) {
    if (_onlineTurnQueue) _onlineTurnQueue->OnGetTicks(std::move(ticks));
}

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
    const std::uint32_t last =
        _onlineTurnQueue && !_onlineTurnQueue->Ticks().empty() ? _onlineTurnQueue->LastTick().TurnNumber : 0;
    GamePlayManager->TurnManager.ChangeCurrentTeam(GetTurn(last));
}

void QuickPlayMatchMode::Host::RecieveCommand(std::shared_ptr<CommandSystem::Command> command) {
    mode.GamePlayManager->StartSimulation(std::move(command));
}

void QuickPlayMatchMode::Host::OnTickReplayed(const TurnTick&) { mode.ChangeTurn(); }

void QuickPlayMatchMode::Host::SetCurrentTurn(std::uint32_t turn) {
    mode.GamePlayManager->TurnManager.CurrentTurn(static_cast<int>(turn));
}

void QuickPlayMatchMode::Host::SetIgnoreVisual(bool ignore) {
    mode.GamePlayManager->LogicSimulation->IgnoreVisual = ignore;
}

void QuickPlayMatchMode::Host::StartPlayback() { mode.GamePlayManager->StartPlayback(); }

} // namespace GameplaySystem::Modes
