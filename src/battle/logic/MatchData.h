#pragma once
// The records a match keeps of its sides: a unit pair joins a unit's logic and scene halves under its
// entity id, and a PlayerData holds one side's units, spell buttons, battery, fury and ultimate state.
//
// Battery is the ultimate's charge, kept within GamePlayBalance's minBattery..maxBattery: perfect shots
// fill it, an ultimate empties it. Fury is the spells' charge, kept within 0..MaxFury: every hit shown on
// the side's own units adds its final damage, a spell empties it. Every turn change disarms the ultimate.
#include "battle/logic/Match.h"
#include "battle/logic/Records.h"
#include "engine/scene/Handle.h"
#include "engine/tasks/Event.h"
#include "foundation/Types.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Logic {
class Unit;
struct HitResult;
} // namespace Logic
namespace Visual {
class Unit;
}
namespace SpellSystem {
class SpellUI;
}

namespace GameplaySystem::Data {

class UniversalUnitData {
public:
    UniversalUnitData(int x, int y, Logic::Unit* logicUnit, Visual::Unit* visualUnit)
        : LogicUnit(logicUnit), VisualUnit(visualUnit), X(x), Y(y) {}

    Logic::Unit* LogicUnit;
    Visual::Unit* VisualUnit;
    int X; // the unit's cell on its board
    int Y;

    int EntityID() const;
    std::uint32_t UnitID() const;
    const std::string& UUID() const;
    std::uint32_t Level() const;
    ::Team Team() const;
    Logic::UnitType UnitType() const;
    bool IsDead() const;
    /// Where the scene half stands, in world units. Defined by the match layer, which knows scene halves.
    glm::vec2 Position() const;
};

class PlayerData {
public:
    PlayerData(bool isLocal, ::Team team, std::string username, std::uint32_t flag, int deckPower);

    ::Team Team;
    std::string Username;
    bool IsLocal;
    int MaxFury = 0;
    std::uint32_t Flag;
    engine::Event<int, int> OnBatteryChanged; // (previous, new), on every assignment
    engine::Event<int, int> OnFuryChanged;
    engine::Event<> OnBatteryUsed;
    engine::Event<> OnFuryUsed;
    /// Every side's ultimate state change, with the side's team.
    static inline engine::Event<bool, ::Team> OnPlayerUltimateStateChanged;

    /// The side's units in the order they were added.
    const std::vector<UniversalUnitData*>& Deck() const { return deck; }
    /// The pair of an entity id on this side, or null.
    UniversalUnitData* FindUnit(int entityID) const;
    const std::map<int, SpellSystem::SpellUI*>& Spells() const { return spells; }

    /// ⌊100 x 1.15^(deckPower / 7)⌋ in single precision; deck power 7 gives 115.
    static int CalculateMaxFury(int deckPower);

    int Battery() const { return battery; }
    void Battery(int value);
    bool IsBatteryFull() const;
    int Fury() const { return fury; }
    void Fury(int value);
    bool IsFuryFull() const { return fury == MaxFury; }
    bool UltimateState() const { return ultimateState; }
    void UltimateState(bool value);

    void UseBattery();
    void ResetBattery();
    void ResetFury();
    /// Keeps the pair; a second pair with the same entity id throws.
    UniversalUnitData& AddUnit(std::unique_ptr<UniversalUnitData> unit);
    /// A second button with the same index throws.
    void AddSpell(SpellSystem::SpellUI* spell, int index);

    /// The match calls these: at every turn change, and for every hit shown on one of the side's units.
    void OnTurnChanged(const Logic::TurnData& turn);
    void OnUnitHitShown(const Logic::HitResult& hit);

private:
    std::vector<std::unique_ptr<UniversalUnitData>> owned;
    std::vector<UniversalUnitData*> deck;
    std::map<int, SpellSystem::SpellUI*> spells;
    int battery = 0;
    int fury = 0;
    bool ultimateState = false;
};

struct DeckData {
    struct UnitData {
        std::uint32_t UnitID = 0;
        std::string UUID;
        std::uint32_t Level = 0;
        glm::ivec2 Cord{0, 0};
        UnitData() = default;
        UnitData(std::uint32_t unitID, std::string uuid, std::uint32_t level, int x, int y)
            : UnitID(unitID), UUID(std::move(uuid)), Level(level), Cord(x, y) {}
    };
    struct SpellData {
        int ID = 0;
        int Level = 0;
        int Index = 0; // key of PlayerData::Spells
        std::string UUID;
        SpellData() = default;
        SpellData(int id, std::string uuid, int level, int index)
            : ID(id), Level(level), Index(index), UUID(std::move(uuid)) {}
    };

    std::vector<UnitData> Units;
    std::vector<SpellData> Spells;
    DeckData() = default;
    DeckData(std::vector<UnitData> units, std::vector<SpellData> spellList)
        : Units(std::move(units)), Spells(std::move(spellList)) {}
    DeckData(std::size_t unitCount, std::size_t spellCount) : Units(unitCount), Spells(spellCount) {}
};

struct MatchData {
    DeckData PlayerDeck;
    DeckData OpponentDeck;
};

struct MatchStartData {
    ::Team FirstTurnTeam = ::Team::Player;
};

struct EndMatchData {
    bool IsFinishd = false;
    ::Team Winner = ::Team::Player;
    ::Team Loser = ::Team::Opponent;
    EndMatchData() = default;
    EndMatchData(bool isFinished, ::Team winner, ::Team loser) : IsFinishd(isFinished), Winner(winner), Loser(loser) {}
};

} // namespace GameplaySystem::Data
