#pragma once
// The realtime server's own payloads, and the envelope every emitted event travels in.
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection::Messages::Socket {

/// The envelope of everything the client emits: the payload as its own JSON object and the realtime token
/// of the last registration, copied when the envelope is made (empty before the first).
template <typename T>
struct Message {
    T Payload;
    std::string Token;
    explicit Message(T payload);
    Message(T payload, std::string token) : Payload(std::move(payload)), Token(std::move(token)) {}
};

/// The server's answer to "register". `Token` is the realtime token: a secret, never logged.
struct RegisterResponse : Restful::Message {
    std::uint32_t UserID = 0;
    std::string Token;
    static constexpr auto Fields() {
        return std::tuple{F("userID", &RegisterResponse::UserID), F("token", &RegisterResponse::Token)};
    }
};

struct FindMatch : Restful::Message {
    std::uint32_t UserID = 0;
    std::string MatchName; // the match kind chosen in the lobby
    static constexpr auto Fields() {
        return std::tuple{F("userID", &FindMatch::UserID), F("matchName", &FindMatch::MatchName)};
    }
};

/// One unit killed in an online match.
struct Kill : Restful::Message {
    std::uint32_t UserID = 0;
    std::uint32_t OriginArmyID = 0;
    std::uint32_t TargetArmyID = 0;
    std::string OriginUUID;
    std::string TargetUUID;
    bool IsOriginBot = false;
    bool IsTargetBot = false;
    static constexpr auto Fields() {
        return std::tuple{F("userID", &Kill::UserID),
                          F("originArmyID", &Kill::OriginArmyID),
                          F("targetArmyID", &Kill::TargetArmyID),
                          F("originUUID", &Kill::OriginUUID),
                          F("targetUUID", &Kill::TargetUUID),
                          F("isOriginBot", &Kill::IsOriginBot),
                          F("isTargetBot", &Kill::IsTargetBot)};
    }
};

/// A player's change of flags.
struct MMRPerID {
    std::uint32_t UserID = 0;
    std::int32_t Flag = 0;
    static constexpr auto Fields() { return std::tuple{F("userID", &MMRPerID::UserID), F("flag", &MMRPerID::Flag)}; }
};

/// The server's verdict on a match.
struct EndMatchResponse : Restful::Message {
    std::uint32_t PlayerOneID = 0;
    std::uint32_t PlayerTwoID = 0;
    std::string UUID;
    std::uint32_t WinnerID = 0;
    std::optional<std::vector<Reward>> WinRewards;
    std::optional<std::vector<Reward>> LoseRewards;
    std::optional<std::vector<Reward>> DrawRewards;
    std::optional<std::vector<MMRPerID>> Flags;
    /// Player two when player one won, else player one (also when the winner is neither).
    std::uint32_t LoserID() const { return PlayerOneID == WinnerID ? PlayerTwoID : PlayerOneID; }
    static constexpr auto Fields() {
        return std::tuple{F("playerOneID", &EndMatchResponse::PlayerOneID),
                          F("playerTwoID", &EndMatchResponse::PlayerTwoID),
                          F("uuid", &EndMatchResponse::UUID),
                          F("winnerID", &EndMatchResponse::WinnerID),
                          F("winnerReward", &EndMatchResponse::WinRewards),
                          F("loserRewards", &EndMatchResponse::LoseRewards),
                          F("drawRewards", &EndMatchResponse::DrawRewards),
                          F("flags", &EndMatchResponse::Flags)};
    }
};

} // namespace ServerConnection::Messages::Socket
