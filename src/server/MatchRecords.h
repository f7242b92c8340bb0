/*
 * Plain data records for online matches, each with a constexpr `Fields()` that ties the wire names
 * to the members. The outer payloads derive from `Restful::Message`; the player, deck and match
 * records don't, and serve here as parts of `StartMatchResponde`. Records.h includes this header
 * at its end, after `F`, `RawJson` and the enumerations are declared, so the mutual include
 * resolves whichever of the two comes first. A new member also needs its entry in `Fields()`, the
 * list that the reader and writer go by.
 */
#pragma once
// The payloads of the realtime server: turns, registration, match start and end.
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection {

/// One turn of an online match. `Command` is the command's own JSON object, which names its class; the
/// battle reads it with its command converter.
struct Tick : Restful::Message {
    std::uint32_t UserID = 0;
    std::string RoomID;
    std::uint32_t TurnNumber = 0;
    // Zero-initialised, which is `TimeUp`: a turn whose type was never set can't be told from a
    // real time-up.
    CommandType Type{};
    RawJson Command;
    // The string is the wire contract, not the member's name; note the capital in "Command" beside
    // the lower-case keys.
    static constexpr auto Fields() {
        return std::tuple{F("userID", &Tick::UserID), F("roomID", &Tick::RoomID), F("turnNumber", &Tick::TurnNumber),
                          F("type", &Tick::Type), F("Command", &Tick::Command)};
    }
};

/// The payload of "register". Its token goes out as null: the handshake's header carries the proof.
struct Register : Restful::Message {
    std::uint32_t UserID = 0;
    std::string Token;
    static constexpr auto Fields() { return std::tuple{F("userID", &Register::UserID), F("token", &Register::Token)}; }
};

// One entry of `TinyUser::Deck`.
struct TinyDeckArmy {
    std::uint32_t X = 0;
    std::uint32_t Y = 0;
    // Starts as 0, which names no `UnitType` (they begin at 1), so a switch over it must cope with
    // that value.
    UnitType Type{};
    std::string UUID;
    std::uint32_t ArmyID = 0;
    std::uint32_t Level = 0;
    std::uint32_t UltraPowerLevel = 0;
    static constexpr auto Fields() {
        return std::tuple{F("x", &TinyDeckArmy::X),
                          F("y", &TinyDeckArmy::Y),
                          F("type", &TinyDeckArmy::Type),
                          F("uuid", &TinyDeckArmy::UUID),
                          F("armyID", &TinyDeckArmy::ArmyID),
                          F("level", &TinyDeckArmy::Level),
                          F("ultraPowerLevel", &TinyDeckArmy::UltraPowerLevel)};
    }
};

struct TinyUser {
    std::uint32_t ID = 0;
    std::string Username;
    std::string Tag;
    // An absent list and an empty one are different states; test the optional before looping over
    // it.
    std::optional<std::vector<TinyDeckArmy>> Deck;
    std::uint32_t Mmp = 0; // the player's deck power
    std::uint32_t Flag = 0;
    std::string Country;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &TinyUser::ID),          F("username", &TinyUser::Username),
                          F("tag", &TinyUser::Tag),        F("deck", &TinyUser::Deck),
                          F("mmp", &TinyUser::Mmp),        F("flag", &TinyUser::Flag),
                          F("country", &TinyUser::Country)};
    }
};

// The integers have no absent state: a `WinnerID` of 0 may be a sent 0 or a key that was never
// there.
struct UserMatch {
    std::uint32_t ID = 0;
    std::string UUID;
    std::string RoomID;
    std::uint32_t MatchID = 0;
    std::uint32_t PlayerOneID = 0;
    std::uint32_t PlayerTwoID = 0;
    std::uint32_t WinnerID = 0;
    bool IsBot = false;
    std::uint32_t PlayerOneMmp = 0;
    std::uint32_t PlayerTwoMmp = 0;
    static constexpr auto Fields() {
        return std::tuple{F("ID", &UserMatch::ID),
                          F("UUID", &UserMatch::UUID),
                          F("roomID", &UserMatch::RoomID),
                          F("matchID", &UserMatch::MatchID),
                          F("playerOneID", &UserMatch::PlayerOneID),
                          F("playerTwoID", &UserMatch::PlayerTwoID),
                          F("winnerID", &UserMatch::WinnerID),
                          F("isBot", &UserMatch::IsBot),
                          F("playerOneMmp", &UserMatch::PlayerOneMmp),
                          F("playerTwoMmp", &UserMatch::PlayerTwoMmp)};
    }
};

// All three nested records may be absent, so a reader tests each one before using it.
struct StartMatchResponde : Restful::Message {
    std::string RoomID;
    std::optional<TinyUser> PlayerOne;
    std::optional<TinyUser> PlayerTwo;
    // The type is written with its namespace because the member takes the same name inside this
    // struct.
    std::optional<ServerConnection::UserMatch> UserMatch;
    static constexpr auto Fields() {
        return std::tuple{F("roomID", &StartMatchResponde::RoomID), F("playerOne", &StartMatchResponde::PlayerOne),
                          F("playerTwo", &StartMatchResponde::PlayerTwo),
                          F("userMatch", &StartMatchResponde::UserMatch)};
    }
};

// Flat, unlike the start payload: it names the players by number and the match by its UUID text.
struct EndMatch : Restful::Message {
    std::uint32_t PlayerOneID = 0;
    std::uint32_t PlayerTwoID = 0;
    std::string UserMatchUUID;
    std::uint32_t WinnerID = 0;
    static constexpr auto Fields() {
        return std::tuple{F("playerOneID", &EndMatch::PlayerOneID), F("playerTwoID", &EndMatch::PlayerTwoID),
                          F("userMatchUUID", &EndMatch::UserMatchUUID), F("winnerID", &EndMatch::WinnerID)};
    }
};

} // namespace ServerConnection
