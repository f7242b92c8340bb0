/*
 * Holds the plain records that travel between game and server as JSON for configuration, shop,
 * season, mail, leaderboard and matches. Each record pairs its members with their JSON keys in a
 * constexpr `Fields()` tuple, which generic code can walk, so no record here has parsing code of
 * its own. Records nest: a player's record such as `UserShop` or `UserSeason` wraps the shared
 * definition and adds the player's state to it. Members that are `std::optional` can tell a value
 * that is absent from one that is empty or zero, so readers must check them before use.
 */
#pragma once
// Configuration rows, the shop, seasons, the inbox, the leaderboard and match kinds. Times are seconds.
#include "server/AccountRecords.h"
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection {

/// One row of "config"; `Value` is a JSON object or a text holding one, decoded by key (ConfigManager).
struct Config : Restful::Message {
    // Plain numbers and flags start at zero or false throughout these records, so one that has not
    // been filled in holds a known value and not garbage.
    std::uint32_t ID = 0;
    std::string Key;
    // Kept undecoded at this stage because its shape depends on `Key`: one row may hold a
    // `ChestConfig`, another a `VersionConfig`.
    RawJson Value;
    static constexpr auto Fields() {
        // The strings are the names on the wire and are case-sensitive, as "ID" beside "key"
        // shows. A member can be renamed freely, but changing a string here breaks the match with
        // the server.
        return std::tuple{F("ID", &Config::ID), F("key", &Config::Key), F("value", &Config::Value)};
    }
};

// Two limits for the running build. With `CurrentVersion` 12 and `ForceVersion` 10, build 9 may
// not play, while 10 and 11 may, though they are behind the current one.
struct VersionConfig : Restful::Message {
    std::uint32_t CurrentVersion = 0;
    std::uint32_t ForceVersion = 0; // the oldest build allowed to play
    static constexpr auto Fields() {
        return std::tuple{F("currentVersion", &VersionConfig::CurrentVersion),
                          F("forceVersion", &VersionConfig::ForceVersion)};
    }
};

// The rate for skipping a chest's wait: `Cost` is paid for each `TimeSeconds` seconds, and the
// result is rounded up. With `Cost` 10 and `TimeSeconds` 600, skipping 600 seconds costs 10, and
// 601 seconds costs 11, since 10.02 is rounded up.
struct SkipChestFormulaConfig : Restful::Message {
    float Cost = 0;
    // The divisor of the price formula, so a usable row needs a value above zero here; the default
    // 0 just means not filled in.
    float TimeSeconds = 0;
    static constexpr auto Fields() {
        return std::tuple{F("cost", &SkipChestFormulaConfig::Cost),
                          F("timeSeconds", &SkipChestFormulaConfig::TimeSeconds)};
    }
};

struct ChestConfig : Restful::Message {
    std::uint32_t Slots = 0;
    // Optional so that a configuration with no skip rate differs from one whose rate is zero.
    // Check it before reading the rate.
    std::optional<SkipChestFormulaConfig> SkipFormula;
    /// The price of skipping `time` seconds of unlocking: ceil(Cost × time / TimeSeconds) in 32-bit float.
    std::int32_t CalculateCost(std::int32_t time) const;
    static constexpr auto Fields() {
        return std::tuple{F("slots", &ChestConfig::Slots), F("skipFormula", &ChestConfig::SkipFormula)};
    }
};

struct ChangeNameConfig : Restful::Message {
    std::uint32_t Price = 0;
    // A bare number here and in `Season`, whereas `Shop::PriceType` and `Match::EntranceType` use
    // the `PriceTypes` enum. Comparing the two needs a cast.
    std::uint32_t PriceType = 0;
    static constexpr auto Fields() {
        return std::tuple{F("price", &ChangeNameConfig::Price), F("priceType", &ChangeNameConfig::PriceType)};
    }
};

struct SeasonConfig : Restful::Message {
    std::uint32_t FlagLimit = 0;
    std::uint32_t RestartFlag = 0;
    static constexpr auto Fields() {
        return std::tuple{F("flagLimit", &SeasonConfig::FlagLimit), F("restartFlag", &SeasonConfig::RestartFlag)};
    }
};

struct SplashScreenConfig : Restful::Message {
    std::string SplashScreenUrl;
    std::string LoadingUrl;
    static constexpr auto Fields() {
        return std::tuple{F("splashScreenUrl", &SplashScreenConfig::SplashScreenUrl),
                          F("loadingUrl", &SplashScreenConfig::LoadingUrl)};
    }
};

// One offer as the shop defines it, the same for all players. What belongs to a single player,
// such as whether it was bought, is in `UserShop`.
struct Shop : Restful::Message {
    std::uint32_t ID = 0;
    std::string Name;
    std::uint32_t Order = 0;
    std::string PicUrl;
    // The empty braces set the enum to its zero value; without them it would be indeterminate
    // until decoded.
    ShopTypes Type{};
    std::optional<std::vector<Bundle>> Bundles;
    std::uint32_t Price = 0;
    std::uint32_t OffPrice = 0;
    PriceTypes PriceType{};
    std::string Sku;
    std::string Slug;
    // Seconds, as a whole number; the time left to a player is a separate float in `UserShop`.
    std::uint32_t DurationTime = 0;
    // The type needs its namespace because the member has the same name, and inside the struct the
    // bare name would mean the member. `UserShop::Shop`, `UserSeason::Season` and
    // `ClaimSeasonReward::UserSeason` are written this way for the same reason.
    std::optional<ServerConnection::Chest> Chest;
    static constexpr auto Fields() {
        return std::tuple{
            F("ID", &Shop::ID),         F("name", &Shop::Name),         F("order", &Shop::Order),
            F("picUrl", &Shop::PicUrl), F("type", &Shop::Type),         F("bundles", &Shop::Bundles),
            F("price", &Shop::Price),   F("offPrice", &Shop::OffPrice), F("priceType", &Shop::PriceType),
            F("sku", &Shop::Sku),       F("slug", &Shop::Slug),         F("durationTime", &Shop::DurationTime),
            F("chest", &Shop::Chest)};
    }
};

// An offer together with one player's state for it. `Shop` is optional, so code that lists these
// rows must check it before reading a name or price.
struct UserShop : Restful::Message {
    std::uint32_t ID = 0;
    std::optional<ServerConnection::Shop> Shop;
    bool isPurchased = false;
    float RemainingTime = 0;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserShop::ID), F("shop", &UserShop::Shop), F("isPurchased", &UserShop::isPurchased),
                          F("remainingTime", &UserShop::RemainingTime)};
    }
};

// The reply to the "shop" route. Static offers are bare `Shop` rows, while dynamic ones come
// wrapped in `UserShop` because they carry a purchase flag and a remaining time.
struct ShopPack : Restful::Message {
    std::optional<std::vector<Shop>> StaticShops;
    std::optional<std::vector<UserShop>> DynamicShops;
    static constexpr auto Fields() {
        // Both keys begin with a capital, unlike most others here, so they must not be changed to
        // match the rest.
        return std::tuple{F("StaticShops", &ShopPack::StaticShops), F("DynamicShops", &ShopPack::DynamicShops)};
    }
};

struct BattlePass : Restful::Message {
    std::uint32_t Order = 0;
    std::uint32_t Hat = 0;
    bool IsVip = false;
    // A list, so one step can give several bundles at once.
    std::optional<std::vector<Bundle>> Rewards;
    static constexpr auto Fields() {
        return std::tuple{F("order", &BattlePass::Order), F("hat", &BattlePass::Hat), F("isVip", &BattlePass::IsVip),
                          F("rewards", &BattlePass::Rewards)};
    }
};

struct Season : Restful::Message {
    std::uint32_t ID = 0;
    std::string Name;
    std::string PicUrl;
    std::uint32_t Price = 0;
    std::uint32_t PriceType = 0;
    std::string Sku;
    // The steps belong to the season's definition and are the same for every player; a player's
    // own standing is in `UserSeason::Tiers`.
    std::optional<std::vector<BattlePass>> BattlePassRewards;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Season::ID),
                          F("name", &Season::Name),
                          F("picUrl", &Season::PicUrl),
                          F("price", &Season::Price),
                          F("priceType", &Season::PriceType),
                          F("sku", &Season::Sku),
                          F("battlePassRewards", &Season::BattlePassRewards)};
    }
};

struct Tier : Restful::Message {
    std::uint32_t Order = 0;
    std::uint32_t State = 0;
    std::uint32_t Value = 0;
    std::uint32_t MaxValue = 0;
    static constexpr auto Fields() {
        return std::tuple{F("order", &Tier::Order), F("state", &Tier::State), F("value", &Tier::Value),
                          F("maxValue", &Tier::MaxValue)};
    }
};

// One player's view of the season: the shared definition, the time left, the VIP flag and the
// tiers. It is the reply to "season" and comes again inside the reply to a claim.
struct UserSeason : Restful::Message {
    std::optional<ServerConnection::Season> Season;
    float RemainingTime = 0;
    bool IsVip = false;
    std::optional<std::vector<Tier>> Tiers;
    static constexpr auto Fields() {
        return std::tuple{F("season", &UserSeason::Season), F("remainingTime", &UserSeason::RemainingTime),
                          F("isVip", &UserSeason::IsVip), F("tiers", &UserSeason::Tiers)};
    }
};

// The reply to "season/claim". It brings the season's state after the claim beside the rewards, so
// the caller can refresh its view without a second request.
struct ClaimSeasonReward : Restful::Message {
    std::optional<ServerConnection::UserSeason> UserSeason;
    std::optional<std::vector<Reward>> Rewards;
    static constexpr auto Fields() {
        return std::tuple{F("userSeason", &ClaimSeasonReward::UserSeason), F("rewards", &ClaimSeasonReward::Rewards)};
    }
};

/// One mail. `Type` 1 is an in-game link in `Url`, 2 a link in `Url`, 3 rewards to claim, else a message.
struct Inbox : Restful::Message {
    std::uint32_t ID = 0;
    std::uint32_t Type = 0;
    std::string Url;
    std::string Title;
    std::string Description;
    bool IsInfinite = false;
    float RemainingTime = 0;
    bool IsClaimed = false;
    // Optional because just one kind of mail, `Type` 3, has rewards to claim; check it before
    // building a reward list.
    std::optional<std::vector<Reward>> RewardsData;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Inbox::ID),
                          F("type", &Inbox::Type),
                          F("url", &Inbox::Url),
                          F("title", &Inbox::Title),
                          F("description", &Inbox::Description),
                          F("isInfinite", &Inbox::IsInfinite),
                          F("remainingTime", &Inbox::RemainingTime),
                          F("isClaimed", &Inbox::IsClaimed),
                          F("rewardsData", &Inbox::RewardsData)};
    }
};

// This one is sent and not received: it is the body of "inbox/claim". Its `Fields()` therefore
// names the key that is written out, and the answer is a list of `Reward`.
struct ClaimInboxReward : Restful::Message {
    std::uint32_t InboxID = 0;
    static constexpr auto Fields() { return std::tuple{F("inboxID", &ClaimInboxReward::InboxID)}; }
};

struct LeaderBoardObject : Restful::Message {
    std::uint32_t Rank = 0;
    std::uint32_t UserID = 0;
    std::uint32_t Flag = 0;
    std::string Country;
    std::string Name;
    // Marks the player's own row, so it can be picked out without comparing `UserID`.
    bool IsPlayer = false;
    static constexpr auto Fields() {
        return std::tuple{F("rank", &LeaderBoardObject::Rank), F("userID", &LeaderBoardObject::UserID),
                          F("flag", &LeaderBoardObject::Flag), F("country", &LeaderBoardObject::Country),
                          F("name", &LeaderBoardObject::Name), F("isPlayer", &LeaderBoardObject::IsPlayer)};
    }
};

// Two lists of the same row type. The player's row can be in both, so joining them may show it
// twice.
struct LeaderBoard : Restful::Message {
    std::optional<std::vector<LeaderBoardObject>> Total; // the whole table
    std::optional<std::vector<LeaderBoardObject>> Close; // the rows around the player
    float RemainingTime = 0;
    static constexpr auto Fields() {
        return std::tuple{F("total", &LeaderBoard::Total), F("close", &LeaderBoard::Close),
                          F("remainingTime", &LeaderBoard::RemainingTime)};
    }
};

struct Match : Restful::Message {
    std::uint32_t ID = 0;
    std::string Name;
    std::uint32_t EntranceXP = 0;
    std::uint32_t Entrance = 0;
    PriceTypes EntranceType{};
    // The key for this list is "rewards" and not "winRewards", although the other two keys follow
    // their members' names. The three lists are separate and each may be absent.
    std::optional<std::vector<Bundle>> WinRewards;
    std::optional<std::vector<Bundle>> LoseRewards;
    std::optional<std::vector<Bundle>> DrawRewards;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Match::ID),
                          F("name", &Match::Name),
                          F("entranceXP", &Match::EntranceXP),
                          F("entrance", &Match::Entrance),
                          F("entranceType", &Match::EntranceType),
                          F("rewards", &Match::WinRewards),
                          F("loseRewards", &Match::LoseRewards),
                          F("drawRewards", &Match::DrawRewards)};
    }
};

} // namespace ServerConnection
