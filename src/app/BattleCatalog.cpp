#include "app/BattleCatalog.h"

#include "battle/logic/KindPart.h"
#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <memory>
#include <string_view>

namespace app {

namespace {

/// The signed-in user's active deck as the training mode reads it.
std::optional<std::vector<GameplaySystem::Modes::DeckArmy>> ActiveDeck() {
    const auto& user = UserManager::Instance().UserData;
    if (!user || !user->Decks) return std::nullopt;
    for (const auto& deck : *user->Decks) {
        if (!deck.IsActive) continue;
        std::vector<GameplaySystem::Modes::DeckArmy> armies;
        if (deck.Armies)
            for (const auto& cell : *deck.Armies) {
                if (!cell.ArmyData) continue;
                const auto& owned = *cell.ArmyData;
                const int type = owned.Army ? static_cast<int>(owned.Army->Type) : 0;
                armies.push_back({owned.ID, type, owned.Level, static_cast<int>(cell.X), static_cast<int>(cell.Y)});
            }
        return armies;
    }
    return std::nullopt;
}

} // namespace

BattleCatalog& BattleCatalog::Instance() {
    static BattleCatalog catalog;
    return catalog;
}

const Logic::UnitKindBalance* BattleCatalog::GetBalance(std::uint32_t unitID) {
    auto* entry = UnitBalanceManager::Instance().GetBalance(unitID);
    return entry ? Logic::RulesOf(entry->Kind.get()) : nullptr;
}

const Logic::UnitBalance* BattleCatalog::GetServerBalance(std::uint32_t unitID, std::uint32_t level) {
    auto* entry = UnitBalanceManager::Instance().GetBalance(unitID);
    const auto* numbers = entry ? entry->GetServerBalance(level) : nullptr;
    if (!numbers) return nullptr;
    const auto* ultimate = entry->GetUltimateServerBalance(level);
    Logic::UnitBalance& out = levels[{unitID, level}];
    out.damage = static_cast<int>(numbers->Damage);
    out.ultimateDamage = ultimate ? static_cast<int>(ultimate->Damage) : 0;
    out.health = static_cast<int>(numbers->Health);
    out.OccupyingSpace.clear();
    for (const auto& cell : entry->OccupyingSpace)
        out.OccupyingSpace.push_back({cell.x, cell.y});
    return &out;
}

const Logic::UnitBalance* BattleCatalog::GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t level) {
    auto* entry = UnitBalanceManager::Instance().GetBalance(unitID);
    if (!entry || !entry->GetUltimateServerBalance(level)) return nullptr;
    return GetServerBalance(unitID, level);
}

Visual::Unit* BattleCatalog::MakeVisual(Logic::Unit& logicUnit, glm::vec2 worldPosition) {
    if (!logicUnit.Kind()) return nullptr;
    const auto it = units.find(logicUnit.Kind()->Key);
    return it == units.end() || !it->second ? nullptr : it->second(logicUnit, worldPosition);
}

SpellSystem::SpellUI* BattleCatalog::MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team) {
    auto* entry = SpellBalanceManager::Instance().GetBalance(static_cast<std::uint32_t>(spell.ID));
    if (!entry) return nullptr;
    const auto it = spells.find(entry->Key());
    return it == spells.end() || !it->second ? nullptr : it->second(spell, team);
}

void RegisterBattle() {
    Logic::RegisterKindParts(UnitBalanceManager::Kinds());
    GamePlayScene::catalog = &BattleCatalog::Instance();

    // The modes live for the whole program.
    using namespace GameplaySystem::Modes;
    static DefaultMatchMode defaultMode;
    static TrainMatchMode trainMode;
    trainMode.ActiveDeck = ActiveDeck;
    trainMode.UserFlag = [] { return UserManager::Instance().Flag(); };
    auto& modes = MatchModeContainer::Instance();
    modes.defaultMatchMode = &defaultMode;
    modes.trainMatchMode = &trainMode;
}

} // namespace app
