#pragma once
// A match mode decides, for one match, which decks and players it has, where a command goes when a
// player issues it, how the turn passes after a command has played, and what happens at the end. The
// match controller holds one mode and calls these operations at fixed points; everything that differs
// between kinds of match lives in the mode. A mode lives for the whole program and is reused by every
// match of its kind; its per-match state is the controller it was last set up with.
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/UnitKindBalance.h"
#include "engine/tasks/Task.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class GamePlayManager;

namespace CommandSystem {
class Command;
}
namespace SpellSystem {
class Spell;
}

namespace GameplaySystem::Modes {

struct MatchLocalConfig {
    bool HasTimer = true;
    bool HasExitButton = false;
    bool ShowDefaultEndPanel = true;
    /// The clock passes the turn at zero, and each turn change counts one more turn.
    bool CanTurnManagerChangeTurn = false;
};

class MatchMode {
public:
    /// The mode chosen for the next match; the menus set it before they open the match. Nothing clears it.
    static inline MatchMode* CurrentGameMode = nullptr;

    /// A deck that cannot be built; the match reports it and goes back to the main menu.
    struct DeckError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    struct Players {
        std::unique_ptr<Data::PlayerData> Player;
        std::unique_ptr<Data::PlayerData> Opponent;
    };

    MatchMode() = default;
    explicit MatchMode(Modes::MatchLocalConfig config) : MatchLocalConfig(config) {}
    virtual ~MatchMode() = default;
    MatchMode(const MatchMode&) = delete;
    MatchMode& operator=(const MatchMode&) = delete;

    /// Unit (army) ids whose living units do not count for their side in the end check.
    std::vector<std::uint32_t> EndGameIgnoreIds{6};
    Modes::MatchLocalConfig MatchLocalConfig;
    ::GamePlayManager* GamePlayManager = nullptr;

    /// The mode's full type name, for the log.
    virtual std::string Name() const = 0;
    /// True makes the controller start the computer opponent.
    virtual bool IsBot() const = 0;
    /// Stores the controller and starts one of the match tunes.
    virtual void Setup(::GamePlayManager& gamePlayManager);
    /// Both players, then every unit, then every spell.
    virtual void SetupMatch(const Data::MatchData& matchData);
    virtual void CreateSpells(const Data::MatchData& matchData);
    /// The player's units, then the opponent's, in deck order: this order fixes every entity id.
    virtual void CreateUnits(const Data::MatchData& matchData);
    /// The unit's numbers at that level, or null when it has none.
    virtual const Logic::UnitBalance* GetUnitData(std::uint32_t unitID, std::uint32_t level);
    virtual const Logic::UnitBalance* GetUnitUltimateData(std::uint32_t unitID, std::uint32_t level);
    /// Two local players named "Player 1" and "Player 2", flag 0, deck power 7.
    virtual Players CreatePlayerData();
    /// The two decks; throws DeckError when they cannot be built.
    virtual Data::MatchData GetMatchData() = 0;
    /// The match is playing; the player's team moves first.
    virtual engine::Task<Data::MatchStartData> StartMatch();
    virtual void OnEndMatch(const Data::EndMatchData& data) { (void)data; }
    /// The player's side first: a side without a living counted unit loses. There is no draw.
    virtual Data::EndMatchData CheckEndData(const Data::PlayerData& playerData, const Data::PlayerData& opponentData);
    /// Stops the clock and closes touch.
    virtual void OnLogicSimulationStarted();
    virtual void OnLogicSimulationEnded() {}
    virtual void OnVisualSimulationStarted() {}
    /// The end check, then the turn passes.
    virtual void OnVisualSimulationEnded();
    /// Closes touch and runs the command at once.
    virtual engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command);
    virtual engine::Task<> RecieveCommand(std::shared_ptr<CommandSystem::Command> command);
    virtual void Dispose() {}

    bool InEndGameUnitIgnore(std::uint32_t unitID) const;

protected:
    /// A hook on the match's turn changes that opens touch at every turn, or only at the player's.
    void InstallTouchHook(bool onlyForPlayer);
    /// The zero identifier's text, the UUID of units and spells that no player owns.
    static const std::string ZeroUUID;
};

/// The catalogue of the program's modes.
class MatchModeContainer {
public:
    static MatchModeContainer& Instance();
    MatchMode* defaultMatchMode = nullptr;
    MatchMode* quickPlayeMatchMode = nullptr;
    MatchMode* trainMatchMode = nullptr;
    MatchMode* BotMatchMode = nullptr;
};

} // namespace GameplaySystem::Modes
