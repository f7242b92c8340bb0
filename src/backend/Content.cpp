/*
 * Loads the JSON files of the content folder into one Content value, checks them, and then answers
 * lookups and builds the JSON sent to the game. Load runs the loaders in a fixed order, because
 * later files refer to units and chests read earlier, and the deck check needs rules that are read
 * last. The loaders read fields through a Reader, which turns missing or mistyped ones into a
 * ContentError naming file and field. Lookups search the loaded lists in order and return a
 * pointer into them, or null when nothing matches.
 */
#include "backend/Content.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

namespace backend {

using json = nlohmann::ordered_json;

namespace {

// A reader that names the file and the path of the field in every error.
struct Reader {
    // Put in front of each message; it doesn't open the file, which ReadFile does.
    std::string file;

    // Produces text such as "shop.json: static[2].sku: is used twice", with the file's full path.
    // It never returns, and callers rely on that: they go on to use the value just checked without
    // another test.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw ContentError(file + ": " + where + ": " + what);
    }

    // Returns a reference into the given object, not a copy, so the parsed root has to outlive
    // what is read from it. Fields of the root are asked for with an empty path, so their messages
    // begin with a dot.
    const json& At(const json& object, const std::string& where, const char* key) const {
        if (!object.is_object()) Fail(where, "is not an object");
        auto it = object.find(key);
        if (it == object.end()) Fail(where + "." + key, "is missing");
        return *it;
    }

    template <typename T>
    T Get(const json& object, const std::string& where, const char* key) const {
        const json& value = At(object, where, key);
        try {
            // The library's own exception doesn't know the file or the field, so it is caught here
            // and raised again with both.
            return value.get<T>();
        } catch (const json::exception&) {
            Fail(where + "." + key, "has the wrong type");
        }
    }

    template <typename T>
    T Get(const json& object, const std::string& where, const char* key, T fallback) const {
        // The fallback covers an absent key only. A key that is present with a wrong type, null
        // included for a number, still fails instead of quietly taking the default.
        if (!object.contains(key)) return fallback;
        return Get<T>(object, where, key);
    }

    const json& Array(const json& object, const std::string& where, const char* key) const {
        const json& value = At(object, where, key);
        if (!value.is_array()) Fail(where + "." + key, "is not an array");
        return value;
    }
};

// Both an unreadable file and broken JSON end as a ContentError with the path; the parser's
// message is kept, as it tells where the text breaks.
json ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw ContentError(path.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw ContentError(path.string() + ": " + e.what());
    }
}

std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// Reads a list of rewards or bundle entries. The ID may be left out and is then 0, while type and
// amount are required.
std::vector<Line> Lines(const Reader& r, const json& list, const std::string& where) {
    std::vector<Line> lines;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = Index(where, i);
        const json& item = list[i];
        lines.push_back({r.Get<std::uint32_t>(item, at, "type"), r.Get<std::uint32_t>(item, at, "ID", 0u),
                         r.Get<std::uint32_t>(item, at, "amount")});
        // A sourceID wins over the ID: an entry with ID 3 and sourceID 7 yields a line with id 7.
        if (item.contains("sourceID")) lines.back().id = r.Get<std::uint32_t>(item, at, "sourceID");
    }
    return lines;
}

// Turns a UTC time into seconds since the epoch: 1970-01-02T00:00:00Z gives 86400. It uses timegm
// because mktime would read the fields as local time and shift the season by the machine's time
// zone.
double ParseTime(const Reader& r, const std::string& text, const std::string& where) {
    // Zeroed first, since get_time sets only the fields named in the format.
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
    if (in.fail()) r.Fail(where, "is not a time such as 2025-01-01T00:00:00Z");
    return static_cast<double>(timegm(&tm));
}

// Reads units and spells into one list. Both share the cost table of units; the ultimate power of
// a unit has a cost table of its own. maxLevel is read first because the size of every table is
// checked against it.
void LoadArmies(Content& c, const std::filesystem::path& dir) {
    Reader r{(dir / "armies.json").string()};
    json root = ReadFile(r.file);
    c.maxLevel = r.Get<std::uint32_t>(root, "", "maxLevel");
    double growth = r.Get<double>(root, "", "growth");
    // Returns the three cost columns in the order named in the loop: cards, stars, XP. The curve
    // below picks them by position as table[0], table[1] and table[2], so the two orders have to
    // stay the same.
    auto costs = [&](const char* key) {
        const json& table = r.At(root, "", key);
        std::vector<std::vector<std::uint32_t>> columns;
        for (const char* column : {"neededCard", "neededStar", "upgradeXP"}) {
            auto values = r.Get<std::vector<std::uint32_t>>(table, key, column);
            // The curve indexes the columns up to and including maxLevel without a check of its
            // own. A maxLevel of 10 therefore needs 11 entries.
            if (values.size() != c.maxLevel + 1)
                r.Fail(std::string(key) + "." + column, "needs one entry for each level from 0 to maxLevel");
            columns.push_back(std::move(values));
        }
        return columns;
    };
    auto unitCosts = costs("unitCosts");
    auto ultimateCosts = costs("ultimateCosts");
    // Level 0 carries the numbers of level 1, so that a list's position and its level agree.
    auto curve = [&](std::uint32_t health, std::uint32_t damage, const auto& table) {
        std::vector<ArmyLevel> levels;
        for (std::uint32_t level = 0; level <= c.maxLevel; ++level) {
            // Growth is compound and starts after level 1. With growth 0.1 and 50 damage, level 4
            // has 50 * 1.1^3 = 66.55, rounded to 67. Level 0 is treated apart because the level is
            // unsigned, and 0 - 1 would wrap to a huge exponent.
            double scale = std::pow(1.0 + growth, level == 0 ? 0 : level - 1);
            levels.push_back({level, table[0][level], table[1][level],
                              static_cast<std::uint32_t>(std::lround(health * scale)),
                              static_cast<std::uint32_t>(std::lround(damage * scale)), table[2][level]});
        }
        return levels;
    };
    const json& units = r.Array(root, "", "units");
    for (size_t i = 0; i < units.size(); ++i) {
        std::string at = Index("units", i);
        ArmyDef a;
        a.id = r.Get<std::uint32_t>(units[i], at, "ID");
        a.name = r.Get<std::string>(units[i], at, "name");
        a.type = r.Get<std::uint32_t>(units[i], at, "type");
        // Spells have their own list below and get their type there, so a unit can't pass itself
        // off as one.
        if (a.type != 1 && a.type != 2) r.Fail(at + ".type", "must be 1 (human) or 2 (equipment)");
        a.order = r.Get<std::uint32_t>(units[i], at, "order");
        a.limit = r.Get<std::uint32_t>(units[i], at, "limit", 2u);
        // Cells are offsets from the spot where the unit is placed; DeckProblem adds them to the
        // unit's position.
        for (const auto& cell : r.Get<std::vector<std::vector<int>>>(units[i], at, "footprint")) {
            if (cell.size() != 2) r.Fail(at + ".footprint", "cells are [x, y]");
            a.footprint.push_back({cell[0], cell[1]});
        }
        a.levels = curve(r.Get<std::uint32_t>(units[i], at, "health"), r.Get<std::uint32_t>(units[i], at, "damage"),
                         unitCosts);
        // The ultimate has damage but no health of its own, so its levels carry a health of 0.
        a.ultimate = curve(0, r.Get<std::uint32_t>(units[i], at, "ultimateDamage"), ultimateCosts);
        c.armies.push_back(std::move(a));
    }
    const json& spells = r.Array(root, "", "spells");
    for (size_t i = 0; i < spells.size(); ++i) {
        std::string at = Index("spells", i);
        ArmyDef a;
        a.id = r.Get<std::uint32_t>(spells[i], at, "ID");
        a.name = r.Get<std::string>(spells[i], at, "name");
        a.type = kSpellType;
        a.order = r.Get<std::uint32_t>(spells[i], at, "order");
        // Spells have a fixed limit of 1 and no footprint or ultimate levels; what they take up in
        // a deck is counted by space instead.
        a.limit = 1;
        a.space = r.Get<std::uint32_t>(spells[i], at, "space");
        a.levels = curve(0, r.Get<std::uint32_t>(spells[i], at, "damage"), unitCosts);
        c.armies.push_back(std::move(a));
    }
    // Runs after both lists are in, so a unit and a spell with the same id are caught too. Army()
    // returns the first match, and a second army with that id could never be found.
    for (size_t i = 0; i < c.armies.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (c.armies[i].id == c.armies[j].id) r.Fail(c.armies[i].name + ".ID", "is used twice");
}

// Has to run before the shop, the matches and anything else that names a chest by id.
void LoadChests(Content& c, const std::filesystem::path& dir) {
    Reader r{(dir / "chests.json").string()};
    json root = ReadFile(r.file);
    const json& list = r.Array(root, "", "chests");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = Index("chests", i);
        const json& item = list[i];
        ChestDef d;
        d.id = r.Get<std::uint32_t>(item, at, "ID");
        d.name = r.Get<std::string>(item, at, "name");
        d.order = r.Get<std::uint32_t>(item, at, "order");
        d.type = r.Get<std::uint32_t>(item, at, "type");
        d.price = r.Get<std::uint32_t>(item, at, "price");
        d.priceType = r.Get<std::uint32_t>(item, at, "priceType");
        d.unlockTime = r.Get<std::uint32_t>(item, at, "unlockTime");
        d.xp = r.Get<std::uint32_t>(item, at, "xp");
        d.containsAds = r.Get<bool>(item, at, "containsAds");
        // The advert reward is demanded only from a chest that offers one; its line has no ID in
        // the file and gets 0.
        if (d.containsAds) {
            const json& ad = r.At(item, at, "adReward");
            d.adReward = {r.Get<std::uint32_t>(ad, at + ".adReward", "type"), 0,
                          r.Get<std::uint32_t>(ad, at + ".adReward", "amount")};
        }
        const json& contents = r.Array(item, at, "contents");
        for (size_t k = 0; k < contents.size(); ++k) {
            std::string cat = Index(at + ".contents", k);
            ChestContent content{
                r.Get<std::uint32_t>(contents[k], cat, "ID"), r.Get<std::uint32_t>(contents[k], cat, "type"),
                r.Get<std::uint32_t>(contents[k], cat, "min"), r.Get<std::uint32_t>(contents[k], cat, "max")};
            // Equal bounds are allowed and describe a fixed amount. A minimum above the maximum
            // would leave no amount to choose.
            if (content.min > content.max) r.Fail(cat, "min is above max");
            if (content.type == kChest || content.type == kNewChest) r.Fail(cat + ".type", "a chest holds no chest");
            d.contents.push_back(content);
        }
        c.chests.push_back(std::move(d));
    }
}

// Puts both sections in one list, the static offers first, and marks each offer with the section
// it came from.
void LoadShop(Content& c, const std::filesystem::path& dir) {
    Reader r{(dir / "shop.json").string()};
    json root = ReadFile(r.file);
    for (const char* section : {"static", "timed"}) {
        const json& list = r.Array(root, "", section);
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = Index(section, i);
            const json& item = list[i];
            OfferDef o;
            // Compared as a string_view because == on two char pointers would compare addresses,
            // not text.
            o.timed = std::string_view(section) == "timed";
            o.id = r.Get<std::uint32_t>(item, at, "ID");
            o.name = r.Get<std::string>(item, at, "name");
            o.order = r.Get<std::uint32_t>(item, at, "order");
            o.type = r.Get<std::uint32_t>(item, at, "type");
            o.price = r.Get<std::uint32_t>(item, at, "price");
            o.offPrice = r.Get<std::uint32_t>(item, at, "offPrice", 0u);
            o.priceType = r.Get<std::uint32_t>(item, at, "priceType");
            // Only stars, medals and adverts are ever charged: an offer in another currency would be free.
            if (o.priceType != kPriceStar && o.priceType != kPriceMedal && o.priceType != kPriceAd)
                r.Fail(at + ".priceType", "an offer costs stars, medals or an advert");
            o.sku = r.Get<std::string>(item, at, "sku");
            o.duration = r.Get<std::uint32_t>(item, at, "durationTime", 0u);
            if (o.timed && o.duration == 0) r.Fail(at + ".durationTime", "a timed offer needs a duration");
            o.chest = r.Get<std::uint32_t>(item, at, "chest", 0u);
            // 0 means that the offer has no chest. Any other id must name a chest that LoadChests
            // has already read.
            if (o.chest && !c.Chest(o.chest)) r.Fail(at + ".chest", "names no chest");
            o.bundles = Lines(r, r.Array(item, at, "bundles"), at + ".bundles");
            // Tested before the offer is added, or it would find itself. The list spans both
            // sections, so a static and a timed offer can't share a sku either; OfferBySku relies
            // on that to find the right one.
            if (c.OfferBySku(o.sku)) r.Fail(at + ".sku", "is used twice");
            c.offers.push_back(std::move(o));
        }
    }
}

// Reads the remaining files, each in its own block with its own Reader, so that an error names the
// file it came from. The order of the blocks matters in one place: the balance file comes after
// the matches and overrides part of their timing.
void LoadRest(Content& c, const std::filesystem::path& dir) {
    {
        Reader r{(dir / "mails.json").string()};
        json root = ReadFile(r.file);
        const json& list = r.Array(root, "", "mails");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = Index("mails", i);
            MailDef m;
            m.id = r.Get<std::uint32_t>(list[i], at, "ID");
            m.type = r.Get<std::uint32_t>(list[i], at, "type");
            m.url = r.Get<std::string>(list[i], at, "url", "");
            m.title = r.Get<std::string>(list[i], at, "title");
            m.description = r.Get<std::string>(list[i], at, "description");
            // 0, the default, makes a mail that never ends. Otherwise the days run from the
            // creation of each account.
            m.durationDays = r.Get<std::uint32_t>(list[i], at, "durationDays", 0u);
            if (list[i].contains("rewards")) m.rewards = Lines(r, r.Array(list[i], at, "rewards"), at + ".rewards");
            c.mails.push_back(std::move(m));
        }
    }
    {
        Reader r{(dir / "avatars.json").string()};
        json root = ReadFile(r.file);
        const json& list = r.Array(root, "", "avatars");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = Index("avatars", i);
            c.avatars.push_back({r.Get<std::uint32_t>(list[i], at, "ID"), r.Get<std::string>(list[i], at, "name"),
                                 r.Get<bool>(list[i], at, "owned", false)});
        }
    }
    {
        Reader r{(dir / "season.json").string()};
        json root = ReadFile(r.file);
        SeasonDef& s = c.season;
        s.id = r.Get<std::uint32_t>(root, "", "ID");
        s.name = r.Get<std::string>(root, "", "name");
        s.price = r.Get<std::uint32_t>(root, "", "price");
        s.priceType = r.Get<std::uint32_t>(root, "", "priceType");
        s.sku = r.Get<std::string>(root, "", "sku");
        s.start = ParseTime(r, r.Get<std::string>(root, "", "start"), "start");
        // Kept in seconds like the start. The file may give a fraction of a day: 0.5 becomes
        // 43200.
        s.length = 86400.0 * r.Get<double>(root, "", "lengthDays");
        // The season index is found by dividing by this length, so 0 has to be stopped here.
        if (s.length <= 0) r.Fail("lengthDays", "must be above 0");
        const json& pass = r.Array(root, "", "battlePass");
        for (size_t i = 0; i < pass.size(); ++i) {
            std::string at = Index("battlePass", i);
            s.pass.push_back({r.Get<std::uint32_t>(pass[i], at, "order"), r.Get<std::uint32_t>(pass[i], at, "hat"),
                              Lines(r, r.Array(pass[i], at, "rewards"), at + ".rewards")});
        }
    }
    {
        Reader r{(dir / "config.json").string()};
        json root = ReadFile(r.file);
        const json& list = r.Array(root, "", "config");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = Index("config", i);
            std::string key = r.Get<std::string>(list[i], at, "key");
            const json& value = r.At(list[i], at, "value");
            // Every row is kept as it is for the game, but this one is also taken apart, because
            // the server itself needs the chest slots and the two numbers of the skip price.
            if (key == "chest") {
                c.chestSlots = r.Get<std::uint32_t>(value, at + ".value", "slots");
                const json& skip = r.At(value, at + ".value", "skipFormula");
                c.skipCost = r.Get<float>(skip, at + ".value.skipFormula", "cost");
                c.skipSeconds = r.Get<float>(skip, at + ".value.skipFormula", "timeSeconds");
                // SkipPrice divides by this value.
                if (c.skipSeconds <= 0) r.Fail(at + ".value.skipFormula.timeSeconds", "must be above 0");
            }
            c.configRows.push_back(
                json{{"ID", r.Get<std::uint32_t>(list[i], at, "ID")}, {"key", key}, {"value", value}});
        }
    }
    {
        Reader r{(dir / "matches.json").string()};
        json root = ReadFile(r.file);
        const json& list = r.Array(root, "", "matches");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = Index("matches", i);
            const json& item = list[i];
            MatchDef m;
            m.id = r.Get<std::uint32_t>(item, at, "ID");
            m.name = r.Get<std::string>(item, at, "name");
            m.entranceXP = r.Get<std::uint32_t>(item, at, "entranceXP");
            m.entrance = r.Get<std::uint32_t>(item, at, "entrance");
            m.entranceType = r.Get<std::uint32_t>(item, at, "entranceType");
            m.win = Lines(r, r.Array(item, at, "rewards"), at + ".rewards");
            m.lose = Lines(r, r.Array(item, at, "loseRewards"), at + ".loseRewards");
            m.draw = Lines(r, r.Array(item, at, "drawRewards"), at + ".drawRewards");
            m.winChests = r.Get<std::vector<std::uint32_t>>(item, at, "winChests");
            // FinishMatch later hands these ids to Grant straight from the list, so an unknown one
            // is reported at startup rather than after somebody's win.
            for (auto id : m.winChests)
                if (!c.Chest(id)) r.Fail(at + ".winChests", "names a chest that does not exist");
            m.winFlags = r.Get<int>(item, at, "winFlags");
            m.loseFlags = r.Get<int>(item, at, "loseFlags");
            m.drawFlags = r.Get<int>(item, at, "drawFlags");
            c.matches.push_back(std::move(m));
        }
        const json& t = r.At(root, "", "timing");
        c.timing = {r.Get<double>(t, "timing", "botWaitSeconds"), r.Get<double>(t, "timing", "turnSeconds"),
                    r.Get<double>(t, "timing", "loadSeconds"),    r.Get<double>(t, "timing", "playbackSeconds"),
                    r.Get<double>(t, "timing", "claimSeconds"),   r.Get<int>(t, "timing", "missedTurnsToForfeit")};
        const json& bots = r.At(root, "", "bots");
        c.botNames = r.Get<std::vector<std::string>>(bots, "bots", "names");
        const json& decks = r.Array(bots, "bots", "decks");
        for (size_t i = 0; i < decks.size(); ++i) {
            std::string at = Index("bots.decks", i);
            BotDeck d;
            for (const auto& u : r.Get<std::vector<std::vector<int>>>(decks[i], at, "units")) {
                // The length is tested before any element is read. An entry of the wrong length
                // and an unknown id both leave the pointer null and so share one message.
                const ArmyDef* def = u.size() == 3 ? c.Army(static_cast<std::uint32_t>(u[0])) : nullptr;
                if (!def || def->IsSpell()) r.Fail(at + ".units", "entries are [army id, x, y] of a known unit");
                d.units.push_back({static_cast<std::uint32_t>(u[0]), u[1], u[2]});
            }
            d.spells = r.Get<std::vector<std::uint32_t>>(decks[i], at, "spells");
            for (auto id : d.spells)
                if (const ArmyDef* def = c.Army(id); !def || !def->IsSpell())
                    r.Fail(at + ".spells", "names " + std::to_string(id) + ", which is no spell");
            c.botDecks.push_back(std::move(d));
        }
        // At least one of each must exist, so that a computer player can be given a name and a
        // deck.
        if (c.botNames.empty() || c.botDecks.empty()) r.Fail("bots", "needs names and decks");
    }
    {
        Reader r{(dir / "account.json").string()};
        json root = ReadFile(r.file);
        NewAccount& a = c.account;
        a.username = r.Get<std::string>(root, "", "username");
        a.country = r.Get<std::string>(root, "", "country");
        a.star = r.Get<std::uint32_t>(root, "", "star");
        a.medal = r.Get<std::uint32_t>(root, "", "medal");
        a.avatar = r.Get<std::uint32_t>(root, "", "avatar");
        const json& armies = r.Array(root, "", "armies");
        // Each starting army has a key, which is local to this file. The decks below name their
        // units and spells by that key and not by army id.
        for (size_t i = 0; i < armies.size(); ++i) {
            std::string at = Index("armies", i);
            a.armies.push_back({r.Get<std::string>(armies[i], at, "key"), r.Get<std::uint32_t>(armies[i], at, "army")});
            if (!c.Army(a.armies.back().army)) r.Fail(at + ".army", "names no unit or spell");
        }
        const json& cards = r.Array(root, "", "cards");
        for (size_t i = 0; i < cards.size(); ++i)
            a.cards[r.Get<std::uint32_t>(cards[i], Index("cards", i), "army")] =
                r.Get<std::uint32_t>(cards[i], Index("cards", i), "cards");
        const json& decks = r.Array(root, "", "decks");
        // Only the shape of an entry is checked here. Whether the keys exist and the deck is legal
        // is left to CheckDecks, since the grid and slot numbers haven't been read yet.
        for (size_t i = 0; i < decks.size(); ++i) {
            std::string at = Index("decks", i);
            NewAccount::Deck d;
            d.order = r.Get<std::uint32_t>(decks[i], at, "order");
            d.active = r.Get<bool>(decks[i], at, "active", false);
            for (const auto& u : r.Array(decks[i], at, "units")) {
                if (!u.is_array() || u.size() != 3) r.Fail(at + ".units", "entries are [key, x, y]");
                d.units.push_back({u[0].get<std::string>(), {u[1].get<int>(), u[2].get<int>()}});
            }
            d.spells = r.Get<std::vector<std::string>>(decks[i], at, "spells");
            a.decks.push_back(std::move(d));
        }
    }
    {
        Reader r{(dir / "tutorial.json").string()};
        json root = ReadFile(r.file);
        // The list keeps the routes in the order of the file, while the map gives the last step of
        // a route, which SetTutorial uses as its upper limit.
        for (const auto& [route, last] : r.At(root, "", "routes").items()) {
            c.tutorialRoutes.push_back(route);
            c.tutorialLast[route] = last.get<int>();
        }
    }
    {
        // Lies outside the content folder, in a folder beside it: for assets/server this is
        // assets/Managers/GamePlayBalance.json.
        std::filesystem::path balance = dir.parent_path() / "Managers" / "GamePlayBalance.json";
        Reader r{balance.string()};
        json root = ReadFile(balance);
        auto grid = r.Get<std::vector<int>>(root, "", "GridSize");
        if (grid.size() != 2) r.Fail("GridSize", "is [x, y]");
        c.deck = {grid[0], grid[1], r.Get<int>(root, "", "UnitSlots"), r.Get<int>(root, "", "SpellSlots")};
        // Replaces the turn time taken from the matches file, so this file decides it.
        c.timing.turn = r.Get<double>(root, "", "turnTime");
    }
}

// The computer's decks and the new account's decks must be legal decks; the deck rules are read last.
void CheckDecks(const Content& c, const std::filesystem::path& dir) {
    // Two readers, one for each file that holds decks, so that a bad deck is blamed on the right
    // one.
    Reader bots{(dir / "matches.json").string()};
    for (size_t i = 0; i < c.botDecks.size(); ++i) {
        std::vector<Placement> deck;
        for (const auto& u : c.botDecks[i].units)
            deck.push_back({c.Army(u.army), u.x, u.y});
        // Spells have no place on the grid and are listed without one; 8, 8 is the position
        // DeckProblem demands for them.
        for (auto id : c.botDecks[i].spells)
            deck.push_back({c.Army(id), 8, 8});
        if (std::string why = c.DeckProblem(deck); !why.empty()) bots.Fail(Index("bots.decks", i), why);
    }
    Reader account{(dir / "account.json").string()};
    // Finds the army behind a key. It needs no return at its end because Fail throws.
    auto army = [&](const std::string& key, const std::string& at) {
        for (const auto& a : c.account.armies)
            if (a.key == key) return c.Army(a.army);
        account.Fail(at, "names the key \"" + key + "\", which no army has");
    };
    for (size_t i = 0; i < c.account.decks.size(); ++i) {
        std::string at = Index("decks", i);
        std::vector<Placement> deck;
        for (const auto& [key, cell] : c.account.decks[i].units)
            deck.push_back({army(key, at + ".units"), cell.x, cell.y});
        for (const auto& key : c.account.decks[i].spells)
            deck.push_back({army(key, at + ".spells"), 8, 8});
        if (std::string why = c.DeckProblem(deck); !why.empty()) account.Fail(at, why);
    }
}

} // namespace

// The order is part of the contract: chests before the shop and the matches that name them, armies
// before the decks that use them, and the deck check once everything is there. An exception from
// any step means that no Content is returned.
Content Content::Load(const std::filesystem::path& dir) {
    Content c;
    LoadArmies(c, dir);
    LoadChests(c, dir);
    LoadShop(c, dir);
    LoadRest(c, dir);
    CheckDecks(c, dir);
    return c;
}

// Says why a deck is not legal, or returns an empty string if it is. It stops at the first
// problem, and the counts are judged last, so a misplaced unit is reported before a wrong number
// of units.
std::string Content::DeckProblem(const std::vector<Placement>& placements) const {
    // One flag for each square of the grid. A negative size is taken as 0, since the cast to
    // size_t would turn it into an enormous one; each placed cell then falls outside the grid.
    std::vector<std::vector<bool>> taken(static_cast<size_t>(std::max(deck.gridX, 0)),
                                         std::vector<bool>(static_cast<size_t>(std::max(deck.gridY, 0))));
    int units = 0;
    std::uint32_t space = 0;
    for (const Placement& p : placements) {
        if (!p.army) return "an army is unknown";
        // Spells skip the grid and the unit count. They only have to sit at 8, 8 and add their
        // space to a total checked at the end.
        if (p.army->IsSpell()) {
            if (p.x != 8 || p.y != 8) return "a spell is placed at 8, 8";
            space += p.army->space;
            continue;
        }
        ++units;
        for (const Cell& cell : p.army->footprint) {
            long long x = p.x + cell.x, y = p.y + cell.y;
            // Must come before the flag is read, because the index below is not checked. A unit at
            // x = 0 with a cell offset of -1 is stopped here.
            if (x < 0 || y < 0 || x >= deck.gridX || y >= deck.gridY) return "a unit leaves the grid";
            // vector<bool> packs its flags and hands out a proxy, not a bool&. Held as a reference
            // type, the assignment below still changes the grid; a plain bool would change only a
            // copy.
            std::vector<bool>::reference square = taken[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (square) return "two units overlap";
            square = true;
        }
    }
    // Too few units are as wrong as too many, so an unfinished deck is refused as well.
    if (units != deck.unitSlots) return "a deck holds exactly " + std::to_string(deck.unitSlots) + " units";
    // Spells are measured by room, not by number: with 3 slots, spells of 1 and 2 fit, and another
    // of 1 does not. Leaving room unused is allowed.
    if (space > static_cast<std::uint32_t>(std::max(deck.spellSlots, 0))) return "the spells take too much room";
    return {};
}

// The pointer leads into the armies list of this Content and lasts only while that list is left
// unchanged. The other lookups below work the same way.
const ArmyDef* Content::Army(std::uint32_t id) const {
    for (const auto& a : armies)
        if (a.id == id) return &a;
    return nullptr;
}

const ChestDef* Content::Chest(std::uint32_t id) const {
    for (const auto& c : chests)
        if (c.id == id) return &c;
    return nullptr;
}

// For chests the code knows by name, such as the tutorial chest. Names are not checked for
// duplicates on loading; the first match is returned.
const ChestDef* Content::ChestNamed(std::string_view name) const {
    for (const auto& c : chests)
        if (c.name == name) return &c;
    return nullptr;
}

const OfferDef* Content::OfferBySku(std::string_view sku) const {
    for (const auto& o : offers)
        if (o.sku == sku) return &o;
    return nullptr;
}

const MailDef* Content::Mail(std::uint32_t id) const {
    for (const auto& m : mails)
        if (m.id == id) return &m;
    return nullptr;
}

const MatchDef* Content::Match(std::string_view name) const {
    for (const auto& m : matches)
        if (m.name == name) return &m;
    return nullptr;
}

// The price grows with the time and is rounded up, so a started step costs something. At a cost of
// 2 per 60 seconds, 90 seconds cost 3 and 100 seconds cost 4, from 3.33. A time of 0 costs
// nothing.
std::uint32_t Content::SkipPrice(std::uint32_t unlockTime) const {
    float cost = skipCost * static_cast<float>(unlockTime) / skipSeconds;
    return static_cast<std::uint32_t>(std::ceil(cost));
}

json BundleJson(const Line& line) { return json{{"ID", line.id}, {"type", line.type}, {"amount", line.amount}}; }

// The level lists start at level 0, so the game can use a level directly as a position in "data"
// and "ultraPowerData".
json Content::ArmyJson(const ArmyDef& army) const {
    auto levels = [](const std::vector<ArmyLevel>& list) {
        json out = json::array();
        for (const auto& l : list)
            out.push_back({{"level", l.level},
                           {"neededCard", l.neededCard},
                           {"neededStar", l.neededStar},
                           {"health", l.health},
                           {"damage", l.damage},
                           {"upgradeXP", l.upgradeXP}});
        return out;
    };
    return json{{"ID", army.id},
                {"type", army.type},
                {"name", army.name},
                {"maxLevel", maxLevel},
                {"limit", army.limit},
                {"order", army.order},
                {"data", levels(army.levels)},
                {"ultraPowerData", levels(army.ultimate)},
                {"newChestTimes", json::array()}};
}

json Content::ChestJson(const ChestDef& chest) const {
    json contents = json::array();
    for (const auto& c : chest.contents)
        contents.push_back({{"ID", c.id}, {"type", c.type}, {"min", c.min}, {"max", c.max}});
    return json{{"ID", chest.id},
                {"name", chest.name},
                {"order", chest.order},
                {"type", chest.type},
                {"price", chest.price},
                {"priceType", chest.priceType},
                {"unlockTime", chest.unlockTime},
                {"contents", contents},
                {"testGroup", 0},
                {"xp", chest.xp},
                {"containsAds", chest.containsAds}};
}

// Writes the offer with its whole chest inside, not just the id. An offer without a chest gets
// null there, and the sku is sent a second time as the slug.
json Content::OfferJson(const OfferDef& offer) const {
    json bundles = json::array();
    for (const auto& b : offer.bundles)
        bundles.push_back(BundleJson(b));
    const ChestDef* chest = offer.chest ? Chest(offer.chest) : nullptr;
    return json{{"ID", offer.id},
                {"name", offer.name},
                {"order", offer.order},
                {"picUrl", ""},
                {"type", offer.type},
                {"bundles", bundles},
                {"price", offer.price},
                {"offPrice", offer.offPrice},
                {"priceType", offer.priceType},
                {"sku", offer.sku},
                {"slug", offer.sku},
                {"durationTime", offer.duration},
                {"chest", chest ? ChestJson(*chest) : json(nullptr)}};
}

// The round brackets matter: with braces the library may take the rows as the single element of a
// new array.
json Content::ConfigJson() const { return json(configRows); }

// Sends what the game may show about a match. The win chests and the flag changes are left out;
// they are applied on the server by FinishMatch.
json Content::MatchJson(const MatchDef& match) const {
    auto list = [](const std::vector<Line>& lines) {
        json out = json::array();
        for (const auto& l : lines)
            out.push_back(BundleJson(l));
        return out;
    };
    return json{{"ID", match.id},
                {"name", match.name},
                {"entranceXP", match.entranceXP},
                {"entrance", match.entrance},
                {"entranceType", match.entranceType},
                {"rewards", list(match.win)},
                {"loseRewards", list(match.lose)},
                {"drawRewards", list(match.draw)}};
}

} // namespace backend
