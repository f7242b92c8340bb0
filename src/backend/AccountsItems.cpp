// Armies, decks, upgrades, chests, rewards and the shop.
#include "backend/Accounts.h"
#include "backend/AccountsDetail.h"
#include "backend/Clock.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace backend {

using json = nlohmann::ordered_json;

namespace {

// Checks and applies what an account does with armies, decks, chests and offers, against
// definitions in the content and rows in the store. A route that writes opens a transaction, runs
// its checks, takes the price or the chest, and commits only once its reply is built, so a refusal
// midway undoes the earlier writes. Rewards flow through one place: chest routes roll a chest into
// reward lines and hand them to Grant, while purchases and advert bonuses call Grant directly.
// Grant may come back to OpenChest when a line is itself a chest. Neither opens a transaction, so
// their callers must hold one.
constexpr double kFreeChestWait = 12 * 3600;

// DISTINCT gives an army id once even if several rows hold it, so a random pick from this list
// weighs the armies evenly.
std::vector<std::uint32_t> OwnedArmyIds(Store& store, std::uint32_t account) {
    std::vector<std::uint32_t> ids;
    auto s = store.Prepare("SELECT DISTINCT army FROM armies WHERE account = ? ORDER BY army");
    s.Bind(account);
    while (s.Step())
        ids.push_back(static_cast<std::uint32_t>(s.Int(0)));
    return ids;
}

// A column name cannot be a bound parameter, so it is spliced into the SQL. The callers pass
// literals, and text from a request must not reach this argument.
void AddColumn(Store& store, std::uint32_t account, const char* column, std::uint32_t amount) {
    store.Prepare(std::string("UPDATE accounts SET ") + column + " = " + column + " + ? WHERE id = ?")
        .Bind(amount)
        .Bind(account)
        .Run();
}

// Takes a price in stars or medals, refusing when the balance is below it; a balance equal to the
// price passes and leaves 0. Any other price type returns without touching the account. The
// balance check and the subtraction are two statements, so they belong inside the caller's
// transaction.
void Pay(Store& store, std::uint32_t account, std::uint32_t priceType, std::uint32_t price) {
    if (priceType != kPriceStar && priceType != kPriceMedal) return;
    const char* column = priceType == kPriceStar ? "star" : "medal";
    auto s = store.Prepare(std::string("SELECT ") + column + " FROM accounts WHERE id = ?");
    s.Bind(account);
    s.Step();
    if (s.Int(0) < price) Refuse(403, priceType == kPriceStar ? "not enough stars" : "not enough medals");
    store.Prepare(std::string("UPDATE accounts SET ") + column + " = " + column + " - ? WHERE id = ?")
        .Bind(price)
        .Bind(account)
        .Run();
}

} // namespace

// Both ends are included, so Roll(2, 5) can give 2, 3, 4 or 5. The distribution requires min <=
// max, which chest contents must respect and which is why pick tests for an empty list first.
std::uint32_t Accounts::Roll(std::uint32_t min, std::uint32_t max) {
    return std::uniform_int_distribution<std::uint32_t>(min, max)(random);
}

// Works through the lines in order, writing each to the store and adding a record of what was
// really given, so the answer may hold fewer or more entries than the lines. Random choices are
// resolved here, and the record carries the chosen id rather than the 0 of the line.
json Accounts::Grant(std::uint32_t account, const std::vector<Line>& lines, bool holdChests, bool strict) {
    json rewards = json::array();
    auto owned = OwnedArmyIds(store, account);
    auto ownedOf = [&](bool spells) {
        std::vector<std::uint32_t> out;
        // Ids the content no longer defines are passed over, so a random pick among owned armies
        // cannot land on one of them.
        for (auto id : owned)
            if (const ArmyDef* a = content.Army(id); a && a->IsSpell() == spells) out.push_back(id);
        return out;
    };
    // An answer of 0 means there was nothing to pick from. The callers rely on 0 not being the id
    // of a real army or avatar.
    auto pick = [&](const std::vector<std::uint32_t>& from) -> std::uint32_t {
        return from.empty() ? 0 : from[Roll(0, static_cast<std::uint32_t>(from.size() - 1))];
    };
    auto isOwned = [&](std::uint32_t id) { return std::find(owned.begin(), owned.end(), id) != owned.end(); };
    auto cards = [&](std::uint32_t type, std::uint32_t id, std::uint32_t amount) {
        bool spells = type == kSpellCards;
        // Id 0 asks for a random owned army. Ultimate cards leave `spells` false, so they draw
        // from units only.
        if (id == 0) id = pick(ownedOf(spells));
        const ArmyDef* def = content.Army(id);
        // Cards only for armies the account owns, and of the army's own kind.
        if (!id || !def || !isOwned(id) || def->IsSpell() != spells || (type == kUltimateCards && def->IsSpell())) {
            if (strict) Refuse(403, "the account does not own that army");
            return;
        }
        // Makes sure a row exists before the update below, which would otherwise match nothing and
        // lose the cards while still reporting them.
        store.Prepare("INSERT OR IGNORE INTO cards(account, army) VALUES(?, ?)").Bind(account).Bind(id).Run();
        const char* column = type == kUltimateCards ? "ultra" : "cards";
        store
            .Prepare(std::string("UPDATE cards SET ") + column + " = " + column + " + ? WHERE account = ? AND army = ?")
            .Bind(amount)
            .Bind(account)
            .Bind(id)
            .Run();
        rewards.push_back(RewardJson(type, id, amount, false));
    };

    for (const Line& line : lines) {
        // A zero amount leaves no record either, so a chest roll of 0 does not show up among the
        // rewards.
        if (line.amount == 0) continue;
        switch (line.type) {
        case kStar:
            AddColumn(store, account, "star", line.amount);
            break;
        case kMedal:
            AddColumn(store, account, "medal", line.amount);
            break;
        case kXp:
            AddColumn(store, account, "xp", line.amount);
            break;
        case kHat:
            AddColumn(store, account, "hat", line.amount);
            break;
        case kUnitCards:
        case kSpellCards:
        case kUltimateCards:
            cards(line.type, line.id, line.amount);
            // The lambda has added its own record, or none if the line was skipped, so this must
            // not fall to the shared record after the switch.
            continue;
        case kNewArmy:
        case kNewSpell: {
            bool spells = line.type == kNewSpell;
            // The candidates are rebuilt for each unit of the amount because the owned list grows.
            // With amount 2 and one unit left unowned, a line that is not strict gives that unit
            // first and then 10 cards of a random owned unit.
            for (std::uint32_t n = 0; n < line.amount; ++n) {
                std::vector<std::uint32_t> candidates;
                for (const auto& a : content.armies)
                    if (a.IsSpell() == spells && !isOwned(a.id) && (line.id == 0 || line.id == a.id))
                        candidates.push_back(a.id);
                std::uint32_t id = pick(candidates);
                if (!id) {
                    // A new unit or spell only when one isn't owned yet; otherwise cards of an owned one.
                    if (strict) Refuse(403, spells ? "every spell is owned already" : "every unit is owned already");
                    // Id 0 lets the cards go to any owned army of that kind, even when the line
                    // named a particular one. If the account owns none of the kind, nothing is
                    // given.
                    cards(spells ? kSpellCards : kUnitCards, 0, 10);
                    continue;
                }
                std::string uuid = RandomUuid();
                store.Prepare("INSERT INTO armies(uuid, account, army, level, ultra_level) VALUES(?, ?, ?, 1, 1)")
                    .Bind(uuid)
                    .Bind(account)
                    .Bind(id)
                    .Run();
                store.Prepare("INSERT OR IGNORE INTO cards(account, army) VALUES(?, ?)").Bind(account).Bind(id).Run();
                // Keeps the list in step with the insert, so the next round does not offer this
                // army again and later card lines in the same call may pay into it.
                owned.push_back(id);
                rewards.push_back(RewardJson(line.type, id, 1, false, uuid));
            }
            continue;
        }
        case kChest:
        case kNewChest: {
            const ChestDef* chest = content.Chest(line.id);
            if (!chest) {
                if (strict) Refuse(404, "no such chest");
                continue;
            }
            for (std::uint32_t n = 0; n < line.amount; ++n) {
                if (!holdChests) {
                    // The opening runs a nested Grant for the chest's contents, and its records
                    // are moved into this list. The chest itself gets no record.
                    for (auto& r : OpenChest(account, *chest))
                        rewards.push_back(std::move(r));
                    continue;
                }
                auto s = store.Prepare("SELECT COUNT(*) FROM chests WHERE account = ?");
                s.Bind(account);
                s.Step();
                // The count is read afresh each round. With one free slot and an amount of 3, one
                // chest is stored and the other two are dropped without a record.
                if (static_cast<std::uint32_t>(s.Int(0)) >= content.chestSlots) continue; // every slot is taken
                store.Prepare("INSERT INTO chests(account, chest, state) VALUES(?, ?, ?)")
                    .Bind(account)
                    .Bind(chest->id)
                    .Bind(static_cast<std::uint32_t>(kLocked))
                    .Run();
                // The new row's id travels in the record's bundle field; it is the id that the
                // chest routes look up as userChestID. It must be read before any other insert
                // changes it.
                rewards.push_back(
                    RewardJson(line.type, chest->id, 1, false, "", static_cast<std::uint32_t>(store.LastInsertId())));
            }
            continue;
        }
        case kAvatar: {
            std::vector<std::uint32_t> candidates;
            // One avatar is given per line whatever its amount. Id 0 leaves every unowned avatar
            // as a candidate; another id leaves at most that one.
            for (const auto& a : content.avatars) {
                auto s = store.Prepare("SELECT 1 FROM avatars WHERE account = ? AND avatar = ?");
                s.Bind(account).Bind(a.id);
                if (!s.Step() && (line.id == 0 || line.id == a.id)) candidates.push_back(a.id);
            }
            std::uint32_t id = pick(candidates);
            if (!id) {
                if (strict) Refuse(403, "every avatar is owned already");
                continue;
            }
            store.Prepare("INSERT INTO avatars(account, avatar, selected) VALUES(?, ?, 0)")
                .Bind(account)
                .Bind(id)
                .Run();
            rewards.push_back(RewardJson(kAvatar, id, 1, false));
            continue;
        }
        default:
            if (strict) Refuse(400, "unknown reward kind");
            continue;
        }
        // Only the cases that end in break arrive here: stars, medals, XP and hats, where the
        // amount on the line is exactly what was added.
        rewards.push_back(RewardJson(line.type, line.id, line.amount, false));
    }
    return rewards;
}

// Turns each content entry into a reward line with a rolled amount, adds the chest's fixed XP, and
// grants them all. It does not remove a held chest or check timers; the routes do that before
// calling.
json Accounts::OpenChest(std::uint32_t account, const ChestDef& chest) {
    std::vector<Line> lines;
    lines.reserve(chest.contents.size() + 1);
    for (const auto& c : chest.contents)
        lines.push_back({c.type, c.id, Roll(c.min, c.max)});
    if (chest.xp) lines.push_back({kXp, 0, chest.xp});
    // Not strict, so a line the account cannot take, such as an avatar when all are owned, is
    // skipped instead of undoing the whole opening. Chests among the contents are opened at once
    // rather than held.
    json rewards = Grant(account, lines, false, false);
    for (auto& r : rewards)
        r["isChestContent"] = true;
    // The bonus is a counter, not a flag: opening the same kind of chest twice before watching an
    // advert leaves 2 pending, which allows two ChestAdvert claims.
    if (chest.containsAds) {
        // One advert bonus becomes claimable for this opening.
        store
            .Prepare("INSERT INTO ad_bonuses(account, chest, pending) VALUES(?, ?, 1) "
                     "ON CONFLICT(account, chest) DO UPDATE SET pending = pending + 1")
            .Bind(account)
            .Bind(chest.id)
            .Run();
    }
    return rewards;
}

Reply Accounts::Armies() {
    json list = json::array();
    for (const auto& a : content.armies)
        list.push_back(content.ArmyJson(a));
    return {200, list.dump()};
}

// Replaces the contents of the deck at position `order` and makes it the active one. Every entry
// is checked against the owned armies, and the whole layout against the deck rules, before the
// first write.
Reply Accounts::ChangeDeck(Context& cx) {
    auto order = cx.body->Unsigned("order");
    const json* armies = cx.body->Find("armies");
    if (!armies || !armies->is_array()) Refuse(400, "armies must be a list");
    if (armies->size() > kMaxDeckEntries) Refuse(400, "too many deck entries");
    Store::Transaction tx(store);
    std::int64_t deckId = 0;
    {
        auto s = store.Prepare("SELECT id FROM decks WHERE account = ? AND ord = ?");
        s.Bind(cx.account).Bind(order);
        if (!s.Step()) Refuse(404, "no such deck");
        deckId = s.Int(0);
    }
    std::set<std::string> seen;
    std::vector<Placement> placements;
    json items = json::array();
    for (const json& entry : *armies) {
        if (!entry.is_object()) Refuse(400, "a deck entry must be an object");
        auto x = Body::Unsigned(entry, "x", 1000), y = Body::Unsigned(entry, "y", 1000);
        auto armyId = static_cast<std::uint32_t>(Body::Unsigned(entry, "armyID", UINT32_MAX));
        std::string uuid = Body::Text(entry, "uuid", kMaxText);
        // Repeats are caught by uuid, the identity of the owned army. insert answers false in
        // `second` when the uuid was already in the set.
        if (!seen.insert(uuid).second) Refuse(400, "an army is placed twice");
        auto s = store.Prepare("SELECT army FROM armies WHERE account = ? AND uuid = ?");
        s.Bind(cx.account).Bind(uuid);
        if (!s.Step()) Refuse(403, "the account does not own that army");
        // The client sends both the uuid and the army id. The stored id decides, and a mismatch is
        // refused so the layout is not checked against a different army from the one saved.
        if (static_cast<std::uint32_t>(s.Int(0)) != armyId) Refuse(400, "armyID does not match the owned army");
        const ArmyDef* def = content.Army(armyId);
        if (!def) Refuse(400, "unknown army");
        placements.push_back({def, static_cast<long long>(x), static_cast<long long>(y)});
        items.push_back({{"uuid", uuid}, {"x", x}, {"y", y}});
    }
    // DeckProblem answers an empty string for a legal layout, otherwise the reason, which goes to
    // the client as it is.
    if (std::string why = content.DeckProblem(placements); !why.empty()) Refuse(400, why);
    // Clearing comes first and covers all the account's decks; in the other order it would switch
    // off the deck just chosen.
    store.Prepare("UPDATE decks SET active = 0 WHERE account = ?").Bind(cx.account).Run();
    store.Prepare("UPDATE decks SET active = 1, items = ? WHERE id = ?").Bind(items.dump()).Bind(deckId).Run();
    json deck = DeckJson(cx.account, deckId);
    tx.Commit();
    return {200, deck.dump()};
}

// Raises one owned army by a level, on either its normal or its ultimate track. The flag selects
// the level column, the cost table and the kind of card together, and these must stay matched.
Reply Accounts::Upgrade(Context& cx, bool ultimate) {
    std::string uuid = cx.body->Text("uuid", kMaxText);
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT army, level, ultra_level FROM armies WHERE account = ? AND uuid = ?");
    s.Bind(cx.account).Bind(uuid);
    if (!s.Step()) Refuse(404, "no such army");
    auto armyId = static_cast<std::uint32_t>(s.Int(0));
    const ArmyDef* def = content.Army(armyId);
    if (!def) Refuse(404, "no such army");
    if (ultimate && def->IsSpell()) Refuse(400, "a spell has no ultimate");
    auto level = static_cast<std::uint32_t>(s.Int(ultimate ? 2 : 1));
    const auto& levels = ultimate ? def->ultimate : def->levels;
    // The entry at the current level holds the cost of leaving it, so the last entry is never
    // charged. With 10 entries, level 8 pays levels[8] and becomes 9, while level 9 is refused.
    // maxLevel can stop the climb earlier.
    if (level + 1 >= levels.size() || level >= content.maxLevel) Refuse(403, "already at the top level");
    const ArmyLevel& cost = levels[level];
    const char* column = ultimate ? "ultra" : "cards";
    auto c = store.Prepare(std::string("SELECT ") + column + " FROM cards WHERE account = ? AND army = ?");
    c.Bind(cx.account).Bind(armyId);
    // An army without a cards row counts as having 0 cards, which still passes if the level costs
    // none.
    std::int64_t cards = c.Step() ? c.Int(0) : 0;
    if (cards < cost.neededCard) Refuse(403, "not enough cards");
    Pay(store, cx.account, kPriceStar, cost.neededStar);
    store.Prepare(std::string("UPDATE cards SET ") + column + " = " + column + " - ? WHERE account = ? AND army = ?")
        .Bind(cost.neededCard)
        .Bind(cx.account)
        .Bind(armyId)
        .Run();
    store
        .Prepare(ultimate ? "UPDATE armies SET ultra_level = ultra_level + 1 WHERE uuid = ?"
                          : "UPDATE armies SET level = level + 1 WHERE uuid = ?")
        .Bind(uuid)
        .Run();
    AddColumn(store, cx.account, "xp", cost.upgradeXP);
    // Read back after the addition, so newXP is the account's new total and not the XP gained by
    // this upgrade.
    auto x = store.Prepare("SELECT xp FROM accounts WHERE id = ?");
    x.Bind(cx.account);
    x.Step();
    json reply{{"uuid", uuid}, {"newLevel", level + 1}, {"newXP", x.Int(0)}, {"cards", cards - cost.neededCard}};
    tx.Commit();
    return {200, reply.dump()};
}

Reply Accounts::ChestList() {
    json list = json::array();
    for (const auto& c : content.chests)
        list.push_back(content.ChestJson(c));
    return {200, list.dump()};
}

namespace {

// A chest row as seen at the time of the request; its state can be ahead of the one stored.
struct HeldChest {
    std::int64_t id = 0;
    std::uint32_t chest = 0, state = 0;
    double unlockEnd = 0;
};

// Finds a chest by id and owner together, so another account's chest gets the same 404 as one that
// does not exist.
HeldChest FindChest(Store& store, std::uint32_t account, std::uint64_t id, double now) {
    auto s = store.Prepare("SELECT chest, state, unlock_end FROM chests WHERE id = ? AND account = ?");
    s.Bind(id).Bind(account);
    if (!s.Step()) Refuse(404, "no such chest");
    HeldChest c{static_cast<std::int64_t>(id), static_cast<std::uint32_t>(s.Int(0)),
                static_cast<std::uint32_t>(s.Int(1)), s.Real(2)};
    // No timer writes the end of an unlock to the store; it is worked out on reading. With
    // unlockEnd 5000, a request at 4999 sees kUnlocking and one at 5000 sees kUnlocked, while the
    // row keeps kUnlocking.
    if (c.state == kUnlocking && now >= c.unlockEnd) c.state = kUnlocked;
    return c;
}

} // namespace

// Starts the timer of a locked chest, allowing one running timer per account.
Reply Accounts::UnlockChest(Context& cx) {
    auto id = cx.body->Unsigned("userChestID");
    Store::Transaction tx(store);
    HeldChest held = FindChest(store, cx.account, id, cx.now);
    if (held.state != kLocked) Refuse(403, "the chest is not locked");
    {
        // The state alone is not enough, since a finished chest keeps kUnlocking in its row until
        // it is claimed. Comparing unlock_end with now keeps such a chest from blocking the next
        // one.
        auto s = store.Prepare("SELECT 1 FROM chests WHERE account = ? AND state = ? AND unlock_end > ?");
        s.Bind(cx.account).Bind(static_cast<std::uint32_t>(kUnlocking)).Bind(cx.now);
        if (s.Step()) Refuse(403, "another chest is unlocking");
    }
    const ChestDef* def = content.Chest(held.chest);
    if (!def) Refuse(404, "no such chest");
    // A chest with no unlock time goes straight to kUnlocked and can be claimed at once.
    store.Prepare("UPDATE chests SET state = ?, unlock_end = ? WHERE id = ?")
        .Bind(static_cast<std::uint32_t>(def->unlockTime ? kUnlocking : kUnlocked))
        .Bind(cx.now + def->unlockTime)
        .Bind(held.id)
        .Run();
    json chest = HeldChestJson(held.id);
    tx.Commit();
    return {200, chest.dump()};
}

Reply Accounts::ClaimChest(Context& cx) {
    auto id = cx.body->Unsigned("userChestID");
    Store::Transaction tx(store);
    HeldChest held = FindChest(store, cx.account, id, cx.now);
    if (held.state != kUnlocked) Refuse(403, "the chest is still locked");
    const ChestDef* def = content.Chest(held.chest);
    if (!def) Refuse(404, "no such chest");
    // The row goes in the same transaction as the rewards, so a chest cannot pay twice, and a
    // failure while opening brings it back.
    store.Prepare("DELETE FROM chests WHERE id = ?").Bind(held.id).Run();
    json rewards = OpenChest(cx.account, *def);
    tx.Commit();
    return {200, rewards.dump()};
}

// Opens a held chest for medals, whether its timer is running or was not started. A finished one
// is refused, so nobody pays for what ClaimChest gives free.
Reply Accounts::SkipChest(Context& cx) {
    auto id = cx.body->Unsigned("userChestID");
    Store::Transaction tx(store);
    HeldChest held = FindChest(store, cx.account, id, cx.now);
    if (held.state == kUnlocked) Refuse(403, "the chest is unlocked already: claim it");
    const ChestDef* def = content.Chest(held.chest);
    if (!def) Refuse(404, "no such chest");
    // The price comes from the chest's full unlock time, so time already waited does not lower it.
    // Pay refuses before the chest is removed.
    Pay(store, cx.account, kPriceMedal, content.SkipPrice(def->unlockTime));
    store.Prepare("DELETE FROM chests WHERE id = ?").Bind(held.id).Run();
    json rewards = OpenChest(cx.account, *def);
    tx.Commit();
    return {200, rewards.dump()};
}

Reply Accounts::FreeChest(Context& cx) {
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT next_free_chest FROM accounts WHERE id = ?");
    s.Bind(cx.account);
    s.Step();
    if (s.Real(0) > cx.now) Refuse(403, "the free chest is not ready yet");
    const ChestDef* def = content.ChestNamed("Free_Chest");
    if (!def) Refuse(404, "there is no free chest");
    // The wait runs from the moment of claiming, not from when the chest became ready. If it was
    // ready at 100000 and is claimed at 110000, the next comes at 110000 + 43200 = 153200, and
    // missed waits do not add up.
    store.Prepare("UPDATE accounts SET next_free_chest = ? WHERE id = ?")
        .Bind(cx.now + kFreeChestWait)
        .Bind(cx.account)
        .Run();
    json rewards = OpenChest(cx.account, *def);
    tx.Commit();
    return {200, rewards.dump()};
}

Reply Accounts::ChestAdvert(Context& cx) {
    // Unsigned caps the value at UINT32_MAX by default, so the cast loses nothing.
    auto id = static_cast<std::uint32_t>(cx.body->Unsigned("chestID"));
    const ChestDef* def = content.Chest(id);
    if (!def) Refuse(404, "no such chest");
    if (!def->containsAds) Refuse(403, "this chest has no advert bonus");
    Store::Transaction tx(store);
    auto s = store.Prepare("SELECT pending FROM ad_bonuses WHERE account = ? AND chest = ?");
    s.Bind(cx.account).Bind(id);
    // A missing row means this kind of chest has not been opened by the account; a count of 0
    // means its bonuses are used up.
    if (!s.Step() || s.Int(0) <= 0) Refuse(403, "no opening of this chest awaits an advert bonus");
    store.Prepare("UPDATE ad_bonuses SET pending = pending - 1 WHERE account = ? AND chest = ?")
        .Bind(cx.account)
        .Bind(id)
        .Run();
    json rewards = Grant(cx.account, {def->adReward}, false, false);
    tx.Commit();
    return {200, rewards.dump()};
}

Reply Accounts::Shop(Context& cx) {
    json fixed = json::array(), timed = json::array();
    for (const auto& offer : content.offers) {
        if (!offer.timed) {
            fixed.push_back(content.OfferJson(offer));
            continue;
        }
        // A timed offer runs in periods of its duration; it can be bought once in each.
        auto period = static_cast<std::int64_t>(std::floor(cx.now / offer.duration));
        auto s = store.Prepare("SELECT 1 FROM timed_purchases WHERE account = ? AND offer = ? AND period = ?");
        s.Bind(cx.account).Bind(offer.id).Bind(period);
        // isPurchased is true when the query finds a row for the current period. With a duration
        // of 86400 and now at 200000, the period is 2 and the time left is 3 * 86400 - 200000 =
        // 59200.
        timed.push_back({{"ID", offer.id},
                         {"shop", content.OfferJson(offer)},
                         {"isPurchased", s.Step()},
                         {"remainingTime", (static_cast<double>(period) + 1) * offer.duration - cx.now}});
    }
    return {200, json{{"StaticShops", fixed}, {"DynamicShops", timed}}.dump()};
}

// Buys an offer by its sku. The token, the period mark, the payment and the rewards share one
// transaction, so a refusal at any step also releases the token and the period for another try.
Reply Accounts::Purchase(Context& cx) {
    std::string sku = cx.body->Text("sku", kMaxText);
    auto kind = cx.body->Unsigned("shopType");
    std::string token = cx.body->Text("token", kMaxText);
    const OfferDef* offer = content.OfferBySku(sku);
    if (!offer) Refuse(404, "no such offer");
    bool advert = offer->priceType == kPriceAd;
    if (kind != (advert ? kShopAd : kShopStatic)) Refuse(400, "shopType does not fit the offer's price");
    Store::Transaction tx(store);
    {
        auto s = store.Prepare("INSERT OR IGNORE INTO purchase_tokens(token, account) VALUES(?, ?)");
        s.Bind(token).Bind(cx.account).Run();
        // An ignored insert changes no rows, which is how a repeated token shows. Changes must be
        // read straight after the insert it reports on.
        if (store.Changes() == 0) Refuse(403, "this purchase token was used already");
    }
    if (offer->timed) {
        // This must stay the same formula as in Shop, or the list would show an offer as available
        // in a period where buying it is refused.
        auto period = static_cast<std::int64_t>(std::floor(cx.now / offer->duration));
        store.Prepare("INSERT OR IGNORE INTO timed_purchases(account, offer, period) VALUES(?, ?, ?)")
            .Bind(cx.account)
            .Bind(offer->id)
            .Bind(period)
            .Run();
        if (store.Changes() == 0) Refuse(403, "this offer was bought already");
    }
    if (!advert) Pay(store, cx.account, offer->priceType, offer->price);
    // Strict, unlike a chest opening: if a line names something the account cannot receive, the
    // refusal rolls back the payment too, so the buyer is not charged for part of a bundle.
    json rewards = Grant(cx.account, offer->bundles, false, true);
    tx.Commit();
    return {200, rewards.dump()};
}

} // namespace backend
