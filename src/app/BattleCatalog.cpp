/*
 * Joins the battle rules to the balance data, the user's deck and the factories for visuals and
 * spells. RegisterBattle installs the kind factories, the catalog and the match modes; look-ups
 * then go from an id to a balance entry, and from its key to a factory where an object is built. A
 * failed look-up gives null.
 */
#include "app/BattleCatalog.h"

#include "battle/logic/Unit.h"
#include "battle/logic/UnitKinds.h"
#include "battle/match/GamePlayScene.h"
#include "battle/match/LocalModes.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

#include <array>
#include <memory>
#include <string_view>

namespace app {

namespace {

/// A unit kind's balance part as the rules read it.
class LogicKindPart : public Balance::KindPart {
public:
    // The kind must not be null, as every method reads through it unchecked.
    explicit LogicKindPart(std::unique_ptr<Logic::UnitKindBalance> kind) : kind(std::move(kind)) {}
    const std::string& Key() const override { return kind->Key; }
    std::uint32_t ID() const override { return kind->ID; }
    void SetID(std::uint32_t id) override { kind->ID = id; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override { kind->Load(data, ctx); }
    const Logic::UnitKindBalance& Rules() const { return *kind; }

private:
    std::unique_ptr<Logic::UnitKindBalance> kind;
};

/// The signed-in user's active deck as the training mode reads it.
std::optional<std::vector<GameplaySystem::Modes::DeckArmy>> ActiveDeck() {
    // No user, no decks or no active deck gives nullopt, while an active deck without armies gives
    // an empty list. The first active deck wins.
    const auto& user = UserManager::Instance().UserData;
    if (!user || !user->Decks) return std::nullopt;
    for (const auto& deck : *user->Decks) {
        if (!deck.IsActive) continue;
        std::vector<GameplaySystem::Modes::DeckArmy> armies;
        if (deck.Armies)
            for (const auto& cell : *deck.Armies) {
                if (!cell.ArmyData) continue;
                const auto& owned = *cell.ArmyData;
                // An owned army without its army record is still listed, with type 0.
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
    // The cast gives null both for an entry without a kind and for a part of another class, so one
    // test covers both.
    const auto* part = entry ? dynamic_cast<const LogicKindPart*>(entry->Kind.get()) : nullptr;
    return part ? &part->Rules() : nullptr;
}

const Logic::UnitBalance* BattleCatalog::GetServerBalance(std::uint32_t unitID, std::uint32_t level) {
    auto* entry = UnitBalanceManager::Instance().GetBalance(unitID);
    const auto* numbers = entry ? entry->GetServerBalance(level) : nullptr;
    if (!numbers) return nullptr;
    const auto* ultimate = entry->GetUltimateServerBalance(level);
    // The record stays in the catalog under the pair of id and level, and each call refills it;
    // the caller gets a pointer to it, not a copy.
    Logic::UnitBalance& out = levels[{unitID, level}];
    out.damage = static_cast<int>(numbers->Damage);
    out.ultimateDamage = ultimate ? static_cast<int>(ultimate->Damage) : 0;
    out.health = static_cast<int>(numbers->Health);
    // Without this, a repeated call would append the cells again: a unit of two cells would hold
    // four.
    out.OccupyingSpace.clear();
    for (const auto& cell : entry->OccupyingSpace)
        out.OccupyingSpace.push_back({cell.x, cell.y});
    return &out;
}

const Logic::UnitBalance* BattleCatalog::GetUltimateServerBalance(std::uint32_t unitID, std::uint32_t level) {
    auto* entry = UnitBalanceManager::Instance().GetBalance(unitID);
    // The shared record shows a missing ultimate only as damage 0, so its absence is tested here
    // and reported as null. Otherwise the result is the same record, with the number in
    // ultimateDamage.
    if (!entry || !entry->GetUltimateServerBalance(level)) return nullptr;
    return GetServerBalance(unitID, level);
}

Visual::Unit* BattleCatalog::MakeVisual(Logic::Unit& logicUnit, glm::vec2 worldPosition) {
    if (!logicUnit.Kind()) return nullptr;
    const auto it = units.find(logicUnit.Kind()->Key);
    // An empty factory counts as a missing one and is not called.
    return it == units.end() || !it->second ? nullptr : it->second(logicUnit, worldPosition);
}

SpellSystem::SpellUI* BattleCatalog::MakeSpell(const GameplaySystem::Data::DeckData::SpellData& spell, ::Team team) {
    auto* entry = SpellBalanceManager::Instance().GetBalance(static_cast<std::uint32_t>(spell.ID));
    if (!entry) return nullptr;
    // Spells are found in two steps: the id leads to the balance entry, and that entry's key to
    // the factory.
    const auto it = spells.find(entry->Key());
    return it == spells.end() || !it->second ? nullptr : it->second(spell, team);
}

void RegisterBattle() {
    // These factories are the only makers of the parts that GetBalance accepts. Each captures a
    // view of the name, not a copy, so the text behind it must live as long as the factory can be
    // called.
    for (std::string_view name : Logic::UnitKindNames())
        UnitBalanceManager::Kinds().Register(
            std::string(name), [name] { return std::make_unique<LogicKindPart>(Logic::MakeKindBalance(name)); });
    GamePlayScene::catalog = &BattleCatalog::Instance();

    // The modes live for the whole program.
    using namespace GameplaySystem::Modes;
    static DefaultMatchMode defaultMode;
    static TrainMatchMode trainMode;
    // Passed as functions, so the deck and the flag are read when the mode asks, not at
    // registration.
    trainMode.ActiveDeck = ActiveDeck;
    trainMode.UserFlag = [] { return UserManager::Instance().Flag(); };
    auto& modes = MatchModeContainer::Instance();
    // The container gets plain addresses, which stay valid because both modes are static.
    modes.defaultMatchMode = &defaultMode;
    modes.trainMatchMode = &trainMode;
}

} // namespace app
