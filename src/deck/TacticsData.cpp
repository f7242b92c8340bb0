/*
 * Turns the account's records into the ones the deck panel works with. One server deck is split by
 * IsSpell into a unit list and a spell list, and each shown record takes its footprint or its room
 * from the balance found under ArmyId.
 */
#include "deck/TacticsData.h"

#include "foundation/GameDebug.h"
#include "server/ArmyBalance.h"
#include "server/UserManager.h"

namespace TacticsSystem {

std::uint32_t ArmyId(const UserArmy& army) { return army.Army ? army.Army->ID : army.ID; }

// An army without its server record counts as a unit, so it goes to the unit list.
bool IsSpell(const UserArmy& army) { return army.Army && army.Army->Type == 3; }

Data::Data(const UserArmy& owned) : army(owned) {
    if (IsSpell(owned)) GameDebug::LogError("This should NOT happen", GameDebug::Custom);
    if (auto* balance = UnitBalanceManager::Instance().GetBalance(ArmyId(owned)))
        for (const glm::ivec2 offset : balance->OccupyingSpace)
            coords.emplace_back(offset.x, offset.y);
}

TacticDeckData::TacticDeckData(const UserDeck& deck) {
    if (!deck.Armies) return;
    for (const auto& entry : *deck.Armies)
        if (entry.ArmyData && !IsSpell(*entry.ArmyData)) data.emplace_back(entry.X, entry.Y, entry.ArmyData->UUID);
}

TacticDeckSpellData::TacticDeckSpellData(const UserDeck& deck) {
    if (!deck.Armies) return;
    for (const auto& entry : *deck.Armies)
        if (entry.ArmyData && IsSpell(*entry.ArmyData)) data.push_back({*entry.ArmyData});
}

SpellData::SpellData(const UserArmy& owned) : army(owned) {
    if (!IsSpell(owned)) GameDebug::LogError("This should NOT happen", GameDebug::Custom);
    if (auto* balance = SpellBalanceManager::Instance().GetBalance(ArmyId(owned)))
        space = balance->LocalBalance.OccupyingSpace;
}

// The result points into the account's own list, so it holds only until that list changes; copy
// the army to keep it.
const UserArmy* FindOwned(const std::string& uuid) {
    auto& user = UserManager::Instance().UserData;
    if (!user || !user->Armies) return nullptr;
    for (const UserArmy& owned : *user->Armies)
        if (owned.UUID == uuid) return &owned;
    return nullptr;
}

} // namespace TacticsSystem
