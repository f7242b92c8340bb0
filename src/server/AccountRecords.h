/*
 * Declares the account data as plain structs, each with a static Fields() that pairs a wire name
 * with a member pointer, so that generic code can walk a record without knowing its type. Smaller
 * records nest in larger ones: level rows sit in an army, an army in an owned copy, copies in
 * decks, and all of it under the user. The nested types are held by value, so each has to be
 * defined before the record that contains it. Numbers default to zero and flags to false, while an
 * optional member keeps "absent" apart from "present but empty".
 */
#pragma once
// The account and its holdings: the reply of sign-in and registration, armies, decks, chests, avatars
// and rewards. Times are seconds; `ExpireAt` is ISO 8601 text, kept as sent.
#include "server/Records.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection {

// One row of a balance table, used for normal and ultimate levels alike. The upgrade screen takes
// the needed cards and stars from the row of the present level, so they are the cost of leaving
// that level, not of reaching it.
struct ArmyData : Restful::Message {
    std::uint32_t Level = 0;
    std::uint32_t NeededCard = 0;
    std::uint32_t NeededStar = 0;
    std::uint32_t Health = 0;
    std::uint32_t Damage = 0;
    std::uint32_t UpgradeXP = 0;
    // The strings are the contract with the server and the member names are not: a member can be
    // renamed freely, but a changed string no longer matches the data. Case differs between names,
    // as in "level" here and "ID" elsewhere.
    static constexpr auto Fields() {
        return std::tuple{F("level", &ArmyData::Level),           F("neededCard", &ArmyData::NeededCard),
                          F("neededStar", &ArmyData::NeededStar), F("health", &ArmyData::Health),
                          F("damage", &ArmyData::Damage),         F("upgradeXP", &ArmyData::UpgradeXP)};
    }
};

/// The server's balance of one unit or spell; `Name` joins it with the designers' entry.
struct Army : Restful::Message {
    std::uint32_t ID = 0;
    std::uint32_t Type = 0; // a UnitType number
    std::string Name;
    std::uint32_t MaxLevel = 0;
    std::uint32_t Limit = 0;
    std::uint32_t Order = 0;
    // Test these lists before use: an absent list is not the same as an empty one, and reading
    // through an empty optional is undefined behaviour.
    std::optional<std::vector<ArmyData>> Data;
    // Same row type as the normal levels but a separate table, indexed by a copy's UltraPowerLevel
    // rather than its Level.
    std::optional<std::vector<ArmyData>> UltraPowerData;
    std::optional<std::vector<std::uint32_t>> NewChestTimes;

    // The method shares its name with the enum, hence the qualified type. The cast checks nothing,
    // so a number without an enumerator passes through and callers need a path for unknown values.
    ServerConnection::UnitType UnitType() const { return static_cast<ServerConnection::UnitType>(Type); }
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Army::ID),
                          F("type", &Army::Type),
                          F("name", &Army::Name),
                          F("maxLevel", &Army::MaxLevel),
                          F("limit", &Army::Limit),
                          F("order", &Army::Order),
                          F("data", &Army::Data),
                          F("ultraPowerData", &Army::UltraPowerData),
                          F("newChestTimes", &Army::NewChestTimes)};
    }
};

// One owned copy. The UUID tells copies apart, while ID only names the kind and may repeat among a
// user's armies; match by UUID to find a particular copy.
struct UserArmy : Restful::Message {
    std::uint32_t ID = 0; // its Army.ID
    std::string UUID;
    // The type is qualified because the member takes the same name and hides it inside this
    // struct.
    std::optional<ServerConnection::Army> Army;
    std::uint32_t Cards = 0;
    // The ultimate has its own cards and level, so upgrading one side is checked without regard to
    // the other: 5 Cards and 0 UltraPowerCards can pay for the unit but not for an ultimate that
    // needs any.
    std::uint32_t UltraPowerCards = 0;
    std::uint32_t UltraPowerLevel = 0;
    std::uint32_t Level = 0;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserArmy::ID),
                          F("uuid", &UserArmy::UUID),
                          F("army", &UserArmy::Army),
                          F("cards", &UserArmy::Cards),
                          F("ultraPowerCards", &UserArmy::UltraPowerCards),
                          F("ultraPowerLevel", &UserArmy::UltraPowerLevel),
                          F("level", &UserArmy::Level)};
    }
};

// Identifies its copy by UUID alone, without an army ID, so the matching UserArmy has to be found
// by that string.
struct UpgradeArmy : Restful::Message {
    std::string UUID;
    std::uint32_t NewLevel = 0;
    std::uint32_t NewXP = 0;
    std::uint32_t Cards = 0;
    static constexpr auto Fields() {
        return std::tuple{F("uuid", &UpgradeArmy::UUID), F("newLevel", &UpgradeArmy::NewLevel),
                          F("newXP", &UpgradeArmy::NewXP), F("cards", &UpgradeArmy::Cards)};
    }
};

// Places one owned copy at a position in a deck.
struct DeckArmy : Restful::Message {
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
    // Despite its name this holds a whole UserArmy, not the level row called ArmyData, and its
    // wire name is "army".
    std::optional<UserArmy> ArmyData;
    // Declaring the constructor below removes the implicit default one, so it is asked for again;
    // a list can then create blank elements to be filled afterwards.
    DeckArmy() = default;
    // The copy is taken by value and moved in, so a caller passing a temporary avoids copying its
    // strings and nested lists.
    DeckArmy(std::uint32_t x, std::uint32_t y, UserArmy item) : X(x), Y(y), ArmyData(std::move(item)) {}
    static constexpr auto Fields() {
        return std::tuple{F("x", &DeckArmy::X), F("y", &DeckArmy::Y), F("army", &DeckArmy::ArmyData)};
    }
};

// An absent army list stays absent through the constructor, which moves the optional as a whole
// instead of replacing it with an empty list.
struct UserDeck : Restful::Message {
    std::uint32_t ID = 0;
    std::uint32_t Order = 0; // the deck's slot
    std::optional<std::vector<DeckArmy>> Armies;
    bool IsActive = false;
    UserDeck() = default;
    UserDeck(std::uint32_t id, std::uint32_t order, std::optional<std::vector<DeckArmy>> armies, bool isActive)
        : ID(id), Order(order), Armies(std::move(armies)), IsActive(isActive) {}
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserDeck::ID), F("order", &UserDeck::Order), F("armies", &UserDeck::Armies),
                          F("isActive", &UserDeck::IsActive)};
    }
};

// Unlike most records here, this one and its nested Data do not derive from Restful::Message; they
// still offer Fields() in the same form.
struct TutorialData {
    struct Data {
        std::string ID; // route id
        // Signed, unlike the unsigned TutorialStep in User, so comparing the two directly mixes
        // signedness.
        std::int32_t Step = 0;
        static constexpr auto Fields() { return std::tuple{F("ID", &Data::ID), F("step", &Data::Step)}; }
    };
    // The list is called Datas here but "data" on the wire.
    std::optional<std::vector<Data>> Datas;
    static constexpr auto Fields() { return std::tuple{F("data", &TutorialData::Datas)}; }
};

struct Avatar : Restful::Message {
    std::uint32_t ID = 0;
    std::string Name;
    static constexpr auto Fields() { return std::tuple{F("ID", &Avatar::ID), F("name", &Avatar::Name)}; }
};

struct UserAvatar : Restful::Message {
    std::uint32_t ID = 0;
    bool IsSelected = false;
    // Optional, so the name is there only when the avatar record came along; ID and IsSelected can
    // be read without it.
    std::optional<ServerConnection::Avatar> Avatar;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserAvatar::ID), F("isSelected", &UserAvatar::IsSelected),
                          F("avatar", &UserAvatar::Avatar)};
    }
};

struct ChestContent : Restful::Message {
    std::uint32_t ID = 0; // 0 for a random item
    // The braces give the enum its zero value, so a record without this field is still
    // initialised, whether or not zero has a named enumerator.
    BundleTypes Type{};
    std::uint32_t Min = 0;
    std::uint32_t Max = 0;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &ChestContent::ID), F("type", &ChestContent::Type), F("min", &ChestContent::Min),
                          F("max", &ChestContent::Max)};
    }
};

struct Chest : Restful::Message {
    std::uint32_t ID = 0;
    std::string Name; // joins with the designers' chest entry
    std::uint32_t Order = 0;
    ChestTypes Type{};
    std::uint32_t Price = 0;
    PriceTypes PriceType{};
    // The full unlocking time of this kind of chest; the time still left for a held one is in
    // UserChest.
    std::uint32_t UnlockTime = 0; // seconds
    std::optional<std::vector<ChestContent>> Contents;
    std::uint32_t TestGroup = 0;
    std::uint32_t XP = 0;
    // The wire name is the plural "containsAds", so it cannot be derived from the member name.
    bool ContainsAd = false;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Chest::ID),
                          F("name", &Chest::Name),
                          F("order", &Chest::Order),
                          F("type", &Chest::Type),
                          F("price", &Chest::Price),
                          F("priceType", &Chest::PriceType),
                          F("unlockTime", &Chest::UnlockTime),
                          F("contents", &Chest::Contents),
                          F("testGroup", &Chest::TestGroup),
                          F("xp", &Chest::XP),
                          F("containsAds", &Chest::ContainsAd)};
    }
};

struct UserChest : Restful::Message {
    // 64 bits wide, unlike the 32-bit IDs of the other records; storing it in a narrower variable
    // would cut off large values.
    std::uint64_t ID = 0; // sent back as "userChestID"
    std::optional<ServerConnection::Chest> Chest;
    ChestStates State{};
    float RemainingTime = 0; // seconds left while unlocking
    // Raised by the account state's countdown; not on the wire.
    std::function<void(UserChest&)> OnRemainedTimeFinished;
    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call, so test them first. Copying a UserChest copies its callbacks as
    // well.
    std::function<void(UserChest&, float)> OnRemainedTimeChanged;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserChest::ID), F("chest", &UserChest::Chest), F("state", &UserChest::State),
                          F("remainingTime", &UserChest::RemainingTime)};
    }
};

// One shape serves several kinds of reward, so UUID and BundleID carry a value only for the kinds
// noted beside them and otherwise keep their empty or zero default.
struct Reward : Restful::Message {
    bool IsChestContent = false;
    std::uint32_t SourceID = 0; // army id or chest id
    std::string UUID;           // of a new unit or spell
    std::uint32_t BundleID = 0; // of a new held chest
    // Travels as "type", the same wire name that Bundle and ChestContent use for this enum.
    BundleTypes BundleType{};
    std::uint32_t Amount = 0;
    static constexpr auto Fields() {
        return std::tuple{F("isChestContent", &Reward::IsChestContent),
                          F("sourceID", &Reward::SourceID),
                          F("uuid", &Reward::UUID),
                          F("bundleID", &Reward::BundleID),
                          F("type", &Reward::BundleType),
                          F("amount", &Reward::Amount)};
    }
};

struct Bundle : Restful::Message {
    std::uint32_t ID = 0;
    BundleTypes Type{};
    std::uint32_t Amount = 0;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &Bundle::ID), F("type", &Bundle::Type), F("amount", &Bundle::Amount)};
    }
};

/// The signed-in account. `Token` and `GoogleID` are secrets: neither is ever logged.
struct User : Restful::Message {
    std::uint32_t ID = 0;
    std::string GoogleID; // after a user-name registration, the issued device password
    std::string DeviceID;
    std::string Username;
    std::string Tag;
    std::string Gmail;
    std::uint32_t TutorialStep = 0;
    std::uint32_t TotalWin = 0;
    std::uint32_t TotalLose = 0;
    std::uint32_t Mmp = 0;
    std::uint32_t TotalDraw = 0;
    // The balance that the upgrade screen compares with a level's NeededStar before sending an
    // upgrade.
    std::uint32_t Star = 0;
    std::uint32_t Medal = 0;
    std::uint32_t XP = 0;
    std::uint32_t Flag = 0;
    std::uint32_t GoldCup = 0;
    std::uint32_t SilverCup = 0;
    std::uint32_t BronzeCup = 0;
    std::uint32_t OpenedNewArmyChest = 0;
    std::uint32_t Hat = 0;
    std::string Country;
    float FreeChestRemainingTime = 0; // seconds
    bool IsChangedName = false;
    std::uint32_t TestGroup = 0;
    std::string Token;
    std::string ExpireAt; // ISO 8601
    // Can be absent even for a signed-in user, so readers test the user and then this list before
    // looping.
    std::optional<std::vector<UserArmy>> Armies;
    std::optional<TutorialData> Tutorial;
    std::optional<std::vector<UserDeck>> Decks;
    // The elements are stored by value, so growing the list may move them and leave earlier
    // pointers or references to a chest dangling.
    std::vector<UserChest> Chests; // never absent: empty by default
    std::optional<std::vector<UserAvatar>> Avatars;
    // The two secrets are listed here like any other field, because they travel with the account.
    // Code that prints a record by walking Fields() would therefore print them too, and must not
    // be used on a User.
    static constexpr auto Fields() {
        return std::tuple{F("ID", &User::ID),
                          F("googleID", &User::GoogleID),
                          F("deviceID", &User::DeviceID),
                          F("username", &User::Username),
                          F("tag", &User::Tag),
                          F("gmail", &User::Gmail),
                          F("tutorialStep", &User::TutorialStep),
                          F("totalWin", &User::TotalWin),
                          F("totalLose", &User::TotalLose),
                          F("mmp", &User::Mmp),
                          F("totalDraw", &User::TotalDraw),
                          F("star", &User::Star),
                          F("medal", &User::Medal),
                          F("xp", &User::XP),
                          F("flag", &User::Flag),
                          F("goldCup", &User::GoldCup),
                          F("silverCup", &User::SilverCup),
                          F("bronzeCup", &User::BronzeCup),
                          F("openedNewArmyChest", &User::OpenedNewArmyChest),
                          F("hat", &User::Hat),
                          F("country", &User::Country),
                          F("freeChestRemainingTime", &User::FreeChestRemainingTime),
                          F("isChangedName", &User::IsChangedName),
                          F("testGroup", &User::TestGroup),
                          F("token", &User::Token),
                          F("expireAt", &User::ExpireAt),
                          F("armies", &User::Armies),
                          F("tutorial", &User::Tutorial),
                          F("decks", &User::Decks),
                          F("chests", &User::Chests),
                          F("avatars", &User::Avatars)};
    }
};

} // namespace ServerConnection
