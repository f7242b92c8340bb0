#pragma once
// The program's catalog of what a match can field. A unit kind's rules come from its balance entry (the
// logic part registered under the kind's class name) joined with the server's numbers per level; its scene
// half comes from the maker registered under the same name. Spells are found by their balance entry's key
// the same way. A kind or spell with no maker gives nothing, and the match places the unit without a scene
// half.
#include "battle/match/GamePlayManager.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace app {

class BattleCatalog : public IUnitCatalog {
public:
    /// Makes the scene half of a unit standing at a world position (in the match scene), or null.
    using UnitMaker = std::function<Visual::Unit*(Logic::Unit& logicUnit, glm::vec2 worldPosition)>;
    /// Makes a spell and its button for a side, or null when it can't be made.
    using SpellMaker =
        std::function<SpellSystem::SpellUI*(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team)>;

    static BattleCatalog& Instance();

    /// Registers the maker of a unit kind's scene half by the kind's class name; a second one replaces it, an
    /// empty one removes it.
    void RegisterUnit(std::string kind, UnitMaker make) { units[std::move(kind)] = std::move(make); }
    void RegisterSpell(std::string name, SpellMaker make) { spells[std::move(name)] = std::move(make); }

    const Logic::UnitKindBalance* GetBalance(std::uint32_t unitID) override;
    const Logic::UnitBalance* GetServerBalance(std::uint32_t unitID, std::uint32_t level) override;
    const Logic::UnitBalance* GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t level) override;
    Visual::Unit* MakeVisual(Logic::Unit& logicUnit, glm::vec2 worldPosition) override;
    SpellSystem::SpellUI* MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team) override;

private:
    std::map<std::string, UnitMaker> units;
    std::map<std::string, SpellMaker> spells;
    // A level's numbers as the rules read them, rebuilt at every ask so that a refreshed balance shows.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Logic::UnitBalance> levels;
};

/// Gives every logic kind its balance part, hands the catalog to the match scene and puts the program's
/// local match modes into their container. Called once with the component registration.
void RegisterBattle();

} // namespace app
