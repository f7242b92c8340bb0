/*
 * Applies server replies, rewards and the one-second tick to the single in-memory account, then
 * raises the matching change event so that listeners can redraw. Nothing here calls the server.
 * Most changes do nothing before sign-in, though the card events and the log lines still go out.
 * Upgrades run from a reply to the owned item, then to its cards, level and XP, and last to the
 * copies of that item held inside the decks.
 */
#include "server/UserManager.h"

#include "engine/core/Log.h"
#include "foundation/TimeManager.h"
#include "server/ArmyBalance.h"
#include "server/ChestBalanceManager.h"
#include "server/Wire.h"

#include <algorithm>

using namespace ServerConnection;

void UserManager::OnSetup() {
    TimeManager::Instance().OnSecondPassed.Subscribe(life, [this] { OnSecondPassed(); });
}

void UserManager::SetUser(User user) {
    UserData = std::move(user);
    // Passes the stored account, since `user` has been moved from by now.
    OnUserChanged.Invoke(*UserData);
}

void UserManager::Flag(std::uint32_t value) {
    if (!UserData) return;
    // The old value is read before the write because listeners get both; the event fires even when
    // the two are equal.
    const std::uint32_t old = UserData->Flag;
    UserData->Flag = value;
    OnFlagChanged.Invoke(old, value);
}

// Only medals and stars have a balance to reduce here; any other type is just logged. With 50
// medals and an amount of 20, listeners get the new total, 30, not the difference.
void UserManager::ConsumeCurrency(PriceTypes type, std::uint32_t amount) {
    if (UserData && type == PriceTypes::MEDAL) {
        UserData->Medal -= amount;
        OnMedalChanged.Invoke(UserData->Medal);
    } else if (UserData && type == PriceTypes::STAR) {
        UserData->Star -= amount;
        OnStarChanged.Invoke(UserData->Star);
    }
    const std::string_view name = PriceTypeName(type);
    engine::log::Info("{} {} consumed", name.empty() ? "UNKNOWN" : name, amount);
}

// Visits each matching item without stopping at the first, and passes over items that carry no
// army record.
template <typename Apply>
void UserManager::ForArmy(std::uint32_t id, Apply apply) {
    if (!UserData || !UserData->Armies) return;
    for (UserArmy& item : *UserData->Armies)
        if (item.Army && item.Army->ID == id) apply(item);
}

void UserManager::ChangeUnitCards(std::uint32_t id, std::uint32_t amount) {
    ForArmy(id, [amount](UserArmy& item) { item.Cards += amount; });
    OnUnitCardChanged.Invoke(id);
}

void UserManager::ChangeUltimateCards(std::uint32_t id, std::uint32_t amount) {
    ForArmy(id, [amount](UserArmy& item) { item.UltraPowerCards += amount; });
    OnUltimateCardChanged.Invoke(id);
}

// Replaces the count where ChangeUnitCards adds to it: with 5 cards held, an amount of 3 gives 3
// here and 8 there. The event fires even if no item matched.
void UserManager::SetUnitCards(std::uint32_t id, std::uint32_t amount) {
    ForArmy(id, [amount](UserArmy& item) { item.Cards = amount; });
    OnUnitCardChanged.Invoke(id);
}

void UserManager::SetUltimateCards(std::uint32_t id, std::uint32_t amount) {
    ForArmy(id, [amount](UserArmy& item) { item.UltraPowerCards = amount; });
    OnUltimateCardChanged.Invoke(id);
}

UserArmy* UserManager::OwnedByUuid(const std::string& uuid) {
    if (!UserData || !UserData->Armies) return nullptr;
    for (UserArmy& item : *UserData->Armies)
        if (item.UUID == uuid) return &item;
    return nullptr;
}

UserArmy* UserManager::ApplyUpgrade(const UpgradeArmy& data, bool ultimate) {
    UserArmy* item = OwnedByUuid(data.UUID);
    if (!item || !UserData) return nullptr;
    // The card setters match on the army record's ID, so that one is preferred over the item's
    // own.
    const std::uint32_t armyId = item->Army ? item->Army->ID : item->ID;
    if (ultimate) {
        SetUltimateCards(armyId, data.Cards);
        item->UltraPowerLevel = data.NewLevel;
    } else {
        SetUnitCards(armyId, data.Cards);
        item->Level = data.NewLevel;
    }
    // The reply carries totals, not differences, so XP is overwritten. The card event has already
    // fired by now, before the new level was written; the upgrade event comes after everything is
    // in place.
    const std::uint32_t oldXp = UserData->XP;
    UserData->XP = data.NewXP;
    OnXpChanged.Invoke(oldXp, data.NewXP);
    return item;
}

void UserManager::UpgradedUnit(const UpgradeArmy& data) {
    if (UserArmy* item = ApplyUpgrade(data, false)) {
        OnUnitUpgraded.Invoke(*item);
        UpdateDeck();
    }
}

// Spells share the owned list with units, so they take the same path and raise OnUnitUpgraded.
void UserManager::UpgradedSpell(const UpgradeArmy& data) { UpgradedUnit(data); }

void UserManager::UpgradedUltimate(const UpgradeArmy& data) {
    if (UserArmy* item = ApplyUpgrade(data, true)) {
        engine::log::Info("ultimate cards now {}", data.Cards);
        OnUltimateUpgraded.Invoke(*item);
        UpdateDeck();
    }
}

// Decks hold their own copies of owned items, which go stale after an upgrade. Each is replaced by
// the owned item of the same uuid; a copy with no owned match stays as it was.
void UserManager::UpdateDeck() {
    if (!UserData || !UserData->Decks) return;
    for (UserDeck& deck : *UserData->Decks) {
        if (!deck.Armies) continue;
        for (DeckArmy& placed : *deck.Armies)
            if (placed.ArmyData)
                if (const UserArmy* owned = OwnedByUuid(placed.ArmyData->UUID)) placed.ArmyData = *owned;
    }
}

void UserManager::ChangeDeck(UserDeck deck) {
    if (!UserData) return;
    if (!UserData->Decks) UserData->Decks.emplace();
    auto& decks = *UserData->Decks;
    // Done before the new deck is added, so the search can't pick the new one and clear its flag.
    const auto active = std::find_if(decks.begin(), decks.end(), [](const UserDeck& d) { return d.IsActive; });
    if (active != decks.end()) active->IsActive = false;
    const auto same =
        std::find_if(decks.begin(), decks.end(), [&](const UserDeck& d) { return d.Order == deck.Order; });
    // A deck's Order is its slot: the saved deck replaces the one already there.
    if (same != decks.end()) decks.erase(same);
    // Copied, not moved, because the event below still needs `deck`. Appended last, it is then
    // moved into place: orders 1, 3 and a new 2 become 1, 2, 3 after one swap.
    decks.push_back(deck);
    // Stable, so decks of one order keep their places (the library's stable sort wants a deprecated buffer).
    for (std::size_t i = 1; i < decks.size(); ++i)
        for (std::size_t j = i; j > 0 && decks[j].Order < decks[j - 1].Order; --j)
            std::swap(decks[j], decks[j - 1]);
    OnDeckChanged.Invoke(deck);
}

void UserManager::OnSecondPassed() {
    if (!UserData) return;
    for (UserChest& chest : UserData->Chests) {
        if (chest.State != ChestStates::UNLOCKING) continue;
        chest.RemainingTime -= 1;
        if (chest.RemainingTime <= 0) {
            // Runs while the state is still UNLOCKING. The state set next makes later ticks skip
            // this chest, so the finish is reported once.
            if (chest.OnRemainedTimeFinished) chest.OnRemainedTimeFinished(chest);
            chest.State = ChestStates::UNLOCKED;
        } else if (chest.OnRemainedTimeChanged) {
            chest.OnRemainedTimeChanged(chest, chest.RemainingTime);
        }
    }
    float& free = UserData->FreeChestRemainingTime;
    // Stops at zero: 1.5 becomes 0.5, then 0, and stays there.
    free = free < 1 ? 0 : free - 1;
}

void UserManager::AddReward(const std::vector<Reward>& rewards) {
    for (const Reward& reward : rewards) {
        if (UserData) ApplyReward(reward);
        // The level is checked first so that the reward isn't turned into JSON for a line nobody
        // will see.
        if (engine::log::Get().should_log(spdlog::level::info)) engine::log::Info("{} added", Wire::Encode(reward));
    }
}

void UserManager::ApplyReward(const Reward& reward) {
    if (!UserData) return;
    User& user = *UserData;
    switch (reward.BundleType) {
    case BundleTypes::STAR:
        user.Star += reward.Amount;
        OnStarChanged.Invoke(user.Star);
        break;
    case BundleTypes::MEDAL:
        user.Medal += reward.Amount;
        OnMedalChanged.Invoke(user.Medal);
        break;
    case BundleTypes::ARMY:
    case BundleTypes::SPELL:
        ChangeUnitCards(reward.SourceID, reward.Amount);
        break;
    case BundleTypes::ULTRA_POWER:
        ChangeUltimateCards(reward.SourceID, reward.Amount);
        break;
    case BundleTypes::NEW_ARMY:
    case BundleTypes::NEW_SPELL: {
        // Stays null when the balance has no such entry. An entry whose record is empty still
        // yields an item, but one that card changes will not reach.
        const std::optional<Army>* balance = nullptr;
        if (reward.BundleType == BundleTypes::NEW_ARMY) {
            if (auto* entry = UnitBalanceManager::Instance().GetBalance(reward.SourceID))
                balance = &entry->ServerBalance;
        } else if (auto* entry = SpellBalanceManager::Instance().GetBalance(reward.SourceID)) {
            balance = &entry->ServerBalance;
        }
        if (!balance) break; // the lookup logged it
        UserArmy item;
        item.ID = reward.SourceID;
        item.UUID = reward.UUID;
        item.Level = 1;
        item.UltraPowerLevel = 1;
        item.Army = *balance;
        if (!user.Armies) user.Armies.emplace();
        user.Armies->push_back(std::move(item));
        break;
    }
    case BundleTypes::CHEST:
    case BundleTypes::NEW_CHEST: {
        auto* entry = ChestBalanceManager::Instance().GetData(reward.SourceID);
        if (!entry) break;
        UserChest chest;
        // Two ids are in play: SourceID finds the chest's balance entry, BundleID becomes the held
        // chest's own ID. It starts locked, so the tick leaves it alone.
        chest.ID = reward.BundleID;
        chest.Chest = entry->serverData;
        chest.State = ChestStates::LOCK;
        user.Chests.push_back(std::move(chest));
        break;
    }
    case BundleTypes::XP: {
        const std::uint32_t old = user.XP;
        user.XP += reward.Amount;
        OnXpChanged.Invoke(old, user.XP);
        break;
    }
    case BundleTypes::HAT: {
        const std::uint32_t old = user.Hat;
        user.Hat += reward.Amount;
        OnHatChanged.Invoke(old, user.Hat);
        break;
    }
    default:
        break;
    }
}
