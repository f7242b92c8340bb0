#pragma once
// The hub of a match. Set-up chooses the mode, builds the logic world, the playback queue and the turn
// manager into one match, asks the mode for both decks and turns every deck entry into a unit pair or a
// spell. During the match it is the single road for commands (touches, spells, ultimates, the computer
// opponent and online ticks all end in SendCommand or RecieveCommand), the lookup of units and players,
// and the per-frame driver of playback and the clock. After every playback the mode asks it to check
// for the end; it then ends the match and reports it.
//
// The local player's team stands on the board of the local side (Preferences::Side), the other team on
// the other board.
#include "battle/logic/LogicSimulation.h"
#include "battle/logic/Match.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/UnitKindBalance.h"
#include "battle/match/InputManager.h"
#include "battle/match/MatchMode.h"
#include "battle/match/TurnManager.h"
#include "battle/match/VisualSimulation.h"
#include "engine/assets/AssetLoader.h"
#include "engine/tasks/Event.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace CommandSystem {
class Command;
}
namespace SpellSystem {
class Spell;
class SpellUI;
} // namespace SpellSystem
namespace Visual {
class Unit;
}

/// Where the match finds what a deck entry names: the kinds' balance entries and level records, and the
/// scene halves of units and spells.
class IUnitCatalog {
public:
    virtual ~IUnitCatalog() = default;
    /// The kind's balance entry for an army id, or null.
    virtual const Logic::UnitKindBalance* GetBalance(std::uint32_t unitID) = 0;
    /// The numbers of a unit and of its ultimate at a level, or null when the level has none.
    virtual const Logic::UnitBalance* GetServerBalance(std::uint32_t unitID, std::uint32_t level) = 0;
    virtual const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t level) = 0;
    /// The scene half of a set-up logic unit standing at a world position, or null where the match has no
    /// scene (or the kind has no scene half).
    virtual Visual::Unit* MakeVisual(Logic::Unit& logicUnit, glm::vec2 worldPosition) = 0;
    /// A spell's button in its side's drawer, or null when it could not be made.
    virtual SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team) = 0;
};

class GamePlayManager : public Logic::IMatch {
public:
    enum class GameState : int { Loading = 0, Playing = 1, Ended = 2 };

    /// The running match.
    static inline GamePlayManager* Instance = nullptr;

    /// `catalog` must outlive the match.
    explicit GamePlayManager(IUnitCatalog& catalog);
    ~GamePlayManager() override;
    GamePlayManager(const GamePlayManager&) = delete;
    GamePlayManager& operator=(const GamePlayManager&) = delete;

    // Members in the order of destruction's reverse: the players own the unit pairs, which the logic
    // world's units outlive.
    std::unique_ptr<GameplaySystem::Data::PlayerData> PlayerData;
    std::unique_ptr<GameplaySystem::Data::PlayerData> OpponentData;
    std::unique_ptr<Logic::LogicSimulation> LogicSimulation;
    std::unique_ptr<Visual::VisualSimulation> VisualSimulation;
    ::TurnManager TurnManager;
    ::InputManager InputManager;
    GameState State = GameState::Loading;
    std::map<int, GameplaySystem::Data::UniversalUnitData*> AllData; // every unit by entity id
    std::map<int, SpellSystem::Spell*> AllSpell;                     // every spell by running number
    GameplaySystem::Modes::MatchMode* CurrentGameMode = nullptr;
    int spellIDIndex = 0;
    bool ignoreCommands = false;
    /// The effect templates loaded for this match (the explosion and the fire), held until it ends so that
    /// every spawn of them takes the loaded copy.
    std::vector<std::shared_ptr<const engine::TemplateAsset>> _assetReferences;

    engine::Event<const GameplaySystem::Data::MatchStartData&> OnMatchStarted;
    engine::Event<GameState> OnStateChanged;
    engine::Event<const GameplaySystem::Data::EndMatchData&> OnMatchEnded;
    /// A unit's perfect shot, raised when the turn after it begins (once for each perfect shot).
    engine::Event<Logic::Unit&> OnPerfectShot;
    /// Both decks are built, just before OnSetupDone: the scene binds its HUDs here.
    engine::Event<> OnDecksBuilt;
    /// The mode's decks could not be built: the message for the player.
    engine::Event<const std::string&> OnSetupFailed;
    /// Starts the computer opponent of a bot mode's match, once both decks and spells stand and before the
    /// first turn; the AI's scene object sets it.
    static inline std::function<void(GamePlayManager&)> StartBot;

    /// The set-up up to the start: mode, simulations, turns, decks, OnSetupDone. False (after
    /// OnSetupFailed) when the decks could not be built; the match then never starts.
    bool Setup();
    void SetMatchMode(GameplaySystem::Modes::MatchMode& mode);
    /// The mode's start, then OnMatchStarted, which gives the first turn.
    void StartMatch();
    void ChangeState(GameState state);
    /// Once a frame: the playback and the clock.
    void Tick(float seconds);
    /// The scene ends: the mode lets go of the match.
    void Dispose();

    GameplaySystem::Data::UniversalUnitData* MakeUnit(const GameplaySystem::Data::DeckData::UnitData& unit,
                                                      ::Team team);
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team);
    const Logic::UnitBalance* GetUnitData(std::uint32_t unitID, std::uint32_t level);
    const Logic::UnitBalance* GetUnitUltimateData(std::uint32_t unitID, std::uint32_t level);
    IUnitCatalog& Catalog() const { return catalog; }

    void SendCommand(std::shared_ptr<CommandSystem::Command> command);
    void RecieveCommand(std::shared_ptr<CommandSystem::Command> command);
    void StartSimulation(std::shared_ptr<CommandSystem::Command> command);

    void CheckForGameEnd();
    void EndMatch(const GameplaySystem::Data::EndMatchData& data);
    bool IsPlaying() const { return State == GameState::Playing; }

    // What the rules reach the match through.
    GameplaySystem::Data::UniversalUnitData* GetUnitData(int entityID) override;
    using Logic::IMatch::GetUnitData;
    GameplaySystem::Data::PlayerData& GetPlayerData(::Team team) override;
    engine::Event<>& OnSetupDone() override { return setupDone; }
    void SubscribeTurnChanged(const engine::LifeToken& owner,
                              std::function<void(const Logic::TurnData&)> handler) override;
    void ShowPerfectShot(Logic::Unit& unit) override;
    void StartPlayback() override;

    const engine::LifeToken& Life() const { return life; }

private:
    IUnitCatalog& catalog;
    engine::Event<> setupDone;
    int deathsAtTurnStart = 0;
    int turnChanges = 0; // turn changes begun so far
    struct PendingPerfectShot {
        int entityID;
        int shownAt; // the number of the turn change that shows it
    };
    std::vector<PendingPerfectShot> perfectShots;
    void ShowPerfectShots();
    /// Starts loading the effect templates; each one loaded is held in _assetReferences.
    void PreloadEffects();
    engine::LifeToken life = engine::MakeLifeToken();
};
