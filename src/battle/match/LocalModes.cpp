/*
 * Supplies decks, players and touch rules for matches played without a server. The GetMatchData
 * methods that install a touch hook need the controller stored by Setup, so Setup comes first.
 * Training copies one deck to both sides, the test mode builds two from its spawn lists, and the
 * tutorial hands over empty decks and filters commands on their way to the base mode.
 */
#include "battle/match/LocalModes.h"

#include "battle/logic/Command.h"
#include "battle/match/GamePlayManager.h"
#include "foundation/Localization.h"
#include "foundation/Tag.h"
#include "server/UserManager.h"

namespace GameplaySystem::Modes {

MatchMode::Players TrainMatchMode::CreatePlayerData() {
    Players players = MatchMode::CreatePlayerData();
    const std::uint32_t flag = UserFlag ? UserFlag() : 0;
    players.Player->Flag = flag;
    players.Opponent->Flag = flag;
    return players;
}

Data::MatchData TrainMatchMode::GetMatchData() {
    const auto deck = ActiveDeck ? ActiveDeck() : std::nullopt;
    // An unset callback and a user without an active deck end the same way, before the touch hook
    // is installed.
    if (!deck) throw DeckError("no active deck");
    Data::DeckData built;
    // Counts spells only, so cells of types 1, 3, 2, 3 give two units and spells with indexes 0
    // and 1. Cells of another type are skipped.
    int spellIndex = 0;
    for (const DeckArmy& army : *deck) {
        if (army.Type == 1 || army.Type == 2)
            built.Units.emplace_back(army.ID, ZeroUUID, army.Level, army.X, army.Y);
        else if (army.Type == 3)
            built.Spells.emplace_back(static_cast<int>(army.ID), ZeroUUID, static_cast<int>(army.Level), spellIndex++);
    }
    InstallTouchHook(false);
    return {built, built};
}

Data::MatchData TestMatchMode::GetMatchData() {
    const auto build = [](const SpawnData& spawn) {
        Data::DeckData deck;
        for (const auto& unit : spawn.unitData)
            deck.Units.emplace_back(unit.id, ZeroUUID, unit.level, unit.x, unit.y);
        for (std::size_t i = 0; i < spawn.spellData.size(); ++i)
            deck.Spells.emplace_back(spawn.spellData[i].id, ZeroUUID, spawn.spellData[i].level, static_cast<int>(i));
        return deck;
    };
    InstallTouchHook(false);
    return {build(playerData), build(opponentData)};
}

void TestMatchMode::SetupMatch(const Data::MatchData& matchData) {
    MatchMode::SetupMatch(matchData);
    // The hook opens touch only when a turn changes, so the time before the first change needs
    // this. CanTouch still waits for the match to be playing.
    GamePlayManager->InputManager.canTouch = true;
}

engine::Task<Data::MatchStartData> TestMatchMode::StartMatch() {
    if (isInfiniteFury) {
        for (auto* side : {GamePlayManager->PlayerData.get(), GamePlayManager->OpponentData.get()}) {
            side->Fury(1000);
            // The handler captures the side's record by pointer, so it is tied to the life of the
            // match that owns the record.
            side->OnFuryUsed.Subscribe(GamePlayManager->Life(), [side] { side->Fury(1000); });
        }
    }
    co_return co_await MatchMode::StartMatch();
}

void TutorialMatchMode::Setup(::GamePlayManager& gamePlayManager) {
    MatchMode::Setup(gamePlayManager);
    // The handler needs its own subscription id, which exists only once Subscribe has returned;
    // the shared value lets it read the id later and unsubscribe after the first start.
    auto once = std::make_shared<engine::SubscriptionId>(0);
    *once = gamePlayManager.OnMatchStarted.Subscribe(gamePlayManager.Life(),
                                                     [once, match = &gamePlayManager](const Data::MatchStartData&) {
                                                         HideSpellContainers();
                                                         match->OnMatchStarted.Unsubscribe(*once);
                                                     });
}

void TutorialMatchMode::HideSpellContainers() {
    for (const char* tag : SpellContainerTags)
        if (Tag::HasTag(tag)) Tag::GetObject(tag).SetActive(false);
}

MatchMode::Players TutorialMatchMode::CreatePlayerData() {
    Players players = MatchMode::CreatePlayerData();
    if (const auto& user = UserManager::Instance().UserData) players.Player->Username = user->Username;
    players.Opponent->Username = Localization::LocalizationManager::Instance().GetText("tutorial-enemy-name");
    return players;
}

Data::MatchData TutorialMatchMode::GetMatchData() {
    InstallTouchHook(true);
    return {};
}

void TutorialMatchMode::OnVisualSimulationEnded() {
    if (!HoldEndCheck) GamePlayManager->CheckForGameEnd();
}

engine::Task<> TutorialMatchMode::SendCommand(std::shared_ptr<CommandSystem::Command> command) {
    if (OnSendCommand) command = OnSendCommand(std::move(command));
    if (!command) co_return; // dropped: touch stays open and the player may try again
    co_await MatchMode::SendCommand(std::move(command));
}

} // namespace GameplaySystem::Modes
