#pragma once
// What every server record shares: the base `Message`, the wire enumerations, raw JSON and the member
// list that Wire.h reads and writes.
//
// Wire types map as: uint32/uint64/int32 to the same C++ integers, float32 to float, a flag to bool, text
// to std::string (empty is written as null), a nested record to std::optional (absent is null), a list to
// std::optional<std::vector> (absent is null), any JSON value to RawJson.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace ServerConnection {

namespace Restful {
/// The base of every request body and server record. It holds nothing; `GetBytes` (Wire.h) writes it.
struct Message {};
} // namespace Restful

/// A JSON value kept as its text, to be read by a layer that knows its shape. Empty text is null.
struct RawJson {
    std::string Text;
    bool operator==(const RawJson&) const = default;
};

/// One member: its wire name and where it lives in the record.
template <typename C, typename M>
struct Field {
    const char* wire;
    M C::* member;
};
template <typename C, typename M>
constexpr Field<C, M> F(const char* wire, M C::* member) {
    return {wire, member};
}

enum class BundleTypes : std::uint32_t {
    STAR = 1,
    MEDAL = 2,
    ARMY = 3,
    SPELL = 4,
    ULTRA_POWER = 5,
    NEW_ARMY = 6,
    NEW_SPELL = 7,
    CHEST = 8,
    XP = 9,
    HAT = 10,
    AVATAR = 11,
    NEW_CHEST = 12,
};
enum class PriceTypes : std::uint32_t { STAR = 2, MEDAL = 3, KEY = 4, AD = 5 };
/// The price kind's own name ("STAR", "MEDAL", "KEY", "AD"), as the icon catalogue knows it; empty if none.
std::string_view PriceTypeName(PriceTypes type);
enum class ChestStates : std::uint32_t { LOCK = 0, UNLOCKING = 1, UNLOCKED = 2 };
enum class ChestTypes : std::uint32_t { FREE = 1, QUICK_MATCH = 2, SHOP = 3 };
enum class ShopTypes : std::uint32_t {
    STATIC = 1,
    MEDAL_OFF = 2,
    STAR_OFF = 3,
    AD = 4,
    NEW_ARMY_STAR = 6,
    CHEST_4 = 7,
    UPGRADE_CARD = 8,
    UPGRADE_ULTRA_POWER = 9,
    SPELL = 10,
    EVENT = 11,
};
/// The same numbers as the battle's own unit type, which this layer cannot see.
enum class UnitType : std::uint32_t { Human = 1, Equipment = 2, Spell = 3 };
/// The kind of an online turn's command; the battle's command kinds use the same numbers.
enum class CommandType : std::int32_t { TimeUp = 0, UnitAction = 1, UltimateAction = 2, SpellAction = 3 };

} // namespace ServerConnection

#include "server/AccountRecords.h"
#include "server/MatchRecords.h"
#include "server/ShopRecords.h"
