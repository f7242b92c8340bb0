#pragma once
// The modes that play without a server: the fallback with two empty decks, training (the user's active
// deck on both sides, one person plays both), the developer's test sandbox and the tutorial's match.
#include "battle/match/MatchMode.h"

#include <functional>
#include <optional>

namespace GameplaySystem::Modes {

/// Timer, exit button, end panel, and the clock passes the turn.
inline constexpr Modes::MatchLocalConfig LocalPlayConfig{true, true, true, true};
/// No timer, no exit button, no end panel: the tutorial shows its own.
inline constexpr Modes::MatchLocalConfig TutorialConfig{false, false, false, true};

class DefaultMatchMode : public MatchMode {
public:
    DefaultMatchMode() : MatchMode(LocalPlayConfig) {}
    std::string Name() const override { return "GameplaySystem.Modes.DefaultMatchMode"; }
    bool IsBot() const override { return false; }
    Data::MatchData GetMatchData() override { return {}; }
};

/// A deck cell as the user's deck holds it: the army's id, type (1 human, 2 equipment, 3 spell) and the
/// owned army's level.
struct DeckArmy {
    std::uint32_t ID = 0;
    int Type = 0;
    std::uint32_t Level = 1;
    int X = 0;
    int Y = 0;
};

class TrainMatchMode : public MatchMode {
public:
    TrainMatchMode() : MatchMode(LocalPlayConfig) {}
    /// The armies of the user's active deck in order, or nothing when the user has no active deck.
    std::function<std::optional<std::vector<DeckArmy>>()> ActiveDeck;
    /// The user's flag count.
    std::function<std::uint32_t()> UserFlag;

    std::string Name() const override { return "GameplaySystem.Modes.TrainMatchMode"; }
    bool IsBot() const override { return false; }
    Players CreatePlayerData() override;
    /// The active deck on both sides; touch opens at every turn. Throws DeckError without an active deck.
    Data::MatchData GetMatchData() override;
};

class TestMatchMode : public MatchMode {
public:
    struct SpawnData {
        struct UnitData {
            int x = 0;
            int y = 0;
            std::uint32_t id = 0;
            std::uint32_t level = 1;
        };
        struct SpellData {
            int index = 0; // not read: a spell's index is its place in the list
            int id = 0;
            int level = 1;
        };
        std::vector<UnitData> unitData;
        std::vector<SpellData> spellData;
    };

    TestMatchMode() : MatchMode(LocalPlayConfig) {}
    bool isInfiniteFury = false;
    SpawnData playerData;
    SpawnData opponentData;

    std::string Name() const override { return "GameplaySystem.Modes.TestMatchMode"; }
    bool IsBot() const override { return false; }
    Data::MatchData GetMatchData() override;
    void SetupMatch(const Data::MatchData& matchData) override;
    /// With endless fury both sides' fury is full and stays full.
    engine::Task<Data::MatchStartData> StartMatch() override;
};

class TutorialMatchMode : public MatchMode {
public:
    TutorialMatchMode() : MatchMode(TutorialConfig) {}
    /// The tutorial's filter of the player's commands: it may pass one on, replace it, or drop it by
    /// returning null. Empty lets every command through.
    static inline std::function<std::shared_ptr<CommandSystem::Command>(std::shared_ptr<CommandSystem::Command>)>
        OnSendCommand;
    /// Set while a lesson decides when its match ends: the end check after a playback is held. The first
    /// lesson's match lives from its first step to its last, through a turn in which the enemy has no unit.
    static inline bool HoldEndCheck = false;
    /// The tags of the two spell drawers, hidden once the match has started: the tutorial's lessons bring
    /// in spells themselves.
    static constexpr const char* SpellContainerTags[] = {"left-spell-container", "right-spell-container"};
    /// Hides the drawers registered under SpellContainerTags; a tag nobody registered hides nothing.
    static void HideSpellContainers();

    std::string Name() const override { return "TutorialMatchMode"; }
    bool IsBot() const override { return false; }
    void Setup(::GamePlayManager& gamePlayManager) override;
    /// The signed-in user's name against the localised enemy name.
    Players CreatePlayerData() override;
    /// Two empty decks: the tutorial places the units. Touch opens at the player's turns only.
    Data::MatchData GetMatchData() override;
    /// Only the end check, unless a lesson holds it: the tutorial passes the turn itself.
    void OnVisualSimulationEnded() override;
    engine::Task<> SendCommand(std::shared_ptr<CommandSystem::Command> command) override;
};

} // namespace GameplaySystem::Modes
