#pragma once
// What the servers hand out, read once from the JSON files of the content directory (assets/server, and
// the deck rules from Managers/GamePlayBalance.json beside it): units and spells with their levels, chests,
// shop offers, mail, avatars, the season, the configuration rows, match kinds and the new account.
// Amounts are whole numbers; times are seconds.
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Numbers of the wire enumerations that the servers reason about.
enum Bundle : std::uint32_t {
    kStar = 1,
    kMedal = 2,
    kUnitCards = 3,
    kSpellCards = 4,
    kUltimateCards = 5,
    kNewArmy = 6,
    kNewSpell = 7,
    kChest = 8,
    kXp = 9,
    kHat = 10,
    kAvatar = 11,
    kNewChest = 12,
};
enum PriceType : std::uint32_t { kPriceStar = 2, kPriceMedal = 3, kPriceKey = 4, kPriceAd = 5 };
enum ShopKind : std::uint32_t { kShopStatic = 1, kShopAd = 4 };
enum ChestState : std::uint32_t { kLocked = 0, kUnlocking = 1, kUnlocked = 2 };
inline constexpr std::uint32_t kSpellType = 3;

struct ArmyLevel {
    std::uint32_t level = 0, neededCard = 0, neededStar = 0, health = 0, damage = 0, upgradeXP = 0;
};

struct Cell {
    int x = 0, y = 0;
};

struct ArmyDef {
    std::uint32_t id = 0, type = 0, order = 0, limit = 0;
    std::string name;
    std::vector<ArmyLevel> levels;   // index = level, 0 to maxLevel
    std::vector<ArmyLevel> ultimate; // the same for the unit's ultimate; empty for spells
    std::vector<Cell> footprint;     // cells covered, relative to the root; units only
    std::uint32_t space = 0;         // spell room taken in a deck; spells only
    bool IsSpell() const { return type == kSpellType; }
};

/// A reward line of a template: a kind, what it names (an army or chest id, 0 for any) and how many.
struct Line {
    std::uint32_t type = 0, id = 0, amount = 0;
};

struct ChestContent {
    std::uint32_t id = 0, type = 0, min = 0, max = 0;
};

struct ChestDef {
    std::uint32_t id = 0, order = 0, type = 0, price = 0, priceType = 0, unlockTime = 0, xp = 0;
    std::string name;
    bool containsAds = false;
    std::vector<ChestContent> contents;
    Line adReward; // the one reward an advert adds to an opening
};

struct OfferDef {
    std::uint32_t id = 0, order = 0, type = 0, price = 0, offPrice = 0, priceType = 0, duration = 0, chest = 0;
    std::string name, sku;
    std::vector<Line> bundles;
    bool timed = false;
};

struct MailDef {
    std::uint32_t id = 0, type = 0, durationDays = 0; // 0 days: never expires
    std::string url, title, description;
    std::vector<Line> rewards;
};

struct AvatarDef {
    std::uint32_t id = 0;
    std::string name;
    bool owned = false; // every new account owns it
};

struct PassReward {
    std::uint32_t order = 0, hat = 0;
    std::vector<Line> rewards;
};

struct SeasonDef {
    std::uint32_t id = 0, price = 0, priceType = 0;
    std::string name, sku;
    double start = 0, length = 0; // seconds since the epoch; the season repeats every `length`
    std::vector<PassReward> pass;
};

struct MatchDef {
    std::uint32_t id = 0, entranceXP = 0, entrance = 0, entranceType = 0;
    std::string name;
    std::vector<Line> win, lose, draw;
    std::vector<std::uint32_t> winChests; // chest ids, cycled by the winner's count of wins
    int winFlags = 0, loseFlags = 0, drawFlags = 0;
};

struct Timing {
    double botWait = 5, turn = 30, load = 20, playback = 15, claim = 30;
    int missedTurnsToForfeit = 3;
};

struct BotDeck {
    struct Unit {
        std::uint32_t army = 0;
        int x = 0, y = 0;
    };
    std::vector<Unit> units;
    std::vector<std::uint32_t> spells;
};

struct NewAccount {
    struct Army {
        std::string key;
        std::uint32_t army = 0;
    };
    struct Deck {
        std::uint32_t order = 0;
        bool active = false;
        std::vector<std::pair<std::string, Cell>> units;
        std::vector<std::string> spells;
    };
    std::string username, country;
    std::uint32_t star = 0, medal = 0, avatar = 0;
    std::vector<Army> armies;
    std::map<std::uint32_t, std::uint32_t> cards; // army id -> unit cards
    std::vector<Deck> decks;
};

struct DeckRules {
    int gridX = 7, gridY = 7, unitSlots = 7, spellSlots = 3;
};

/// An army placed in a deck: a unit at the cell of its footprint's root, a spell at (8, 8).
struct Placement {
    const ArmyDef* army = nullptr;
    long long x = 0, y = 0;
};

class Content {
public:
    /// Reads every file; a missing file or field throws ContentError naming the file and the field.
    static Content Load(const std::filesystem::path& dir);

    std::uint32_t maxLevel = 10;
    std::vector<ArmyDef> armies; // units, then spells, by id
    std::vector<ChestDef> chests;
    std::vector<OfferDef> offers; // fixed, then timed
    std::vector<MailDef> mails;
    std::vector<AvatarDef> avatars;
    SeasonDef season;
    std::vector<MatchDef> matches;
    Timing timing;
    std::vector<std::string> botNames;
    std::vector<BotDeck> botDecks;
    NewAccount account;
    DeckRules deck;
    std::uint32_t chestSlots = 4;
    float skipCost = 10, skipSeconds = 3600;
    std::vector<std::string> tutorialRoutes; // with their last steps in tutorialLast
    std::map<std::string, int> tutorialLast;

    const ArmyDef* Army(std::uint32_t id) const;
    const ChestDef* Chest(std::uint32_t id) const;
    const ChestDef* ChestNamed(std::string_view name) const;
    const OfferDef* OfferBySku(std::string_view sku) const;
    const MailDef* Mail(std::uint32_t id) const;
    const MatchDef* Match(std::string_view name) const;

    /// Why these placements break the deck rules (unit count, grid bounds, overlapping footprints, spell
    /// room), or an empty text when they make a legal deck.
    std::string DeckProblem(const std::vector<Placement>& deck) const;

    /// Medals to skip a chest of this unlock time: the client's own formula, in 32-bit floats.
    std::uint32_t SkipPrice(std::uint32_t unlockTime) const;

    // Wire records (names and order as the clients read them).
    nlohmann::ordered_json ArmyJson(const ArmyDef& army) const;
    nlohmann::ordered_json ChestJson(const ChestDef& chest) const;
    nlohmann::ordered_json OfferJson(const OfferDef& offer) const;
    nlohmann::ordered_json ConfigJson() const;
    nlohmann::ordered_json MatchJson(const MatchDef& match) const;

    std::vector<nlohmann::ordered_json> configRows; // as read, in file order
};

nlohmann::ordered_json BundleJson(const Line& line);

} // namespace backend
