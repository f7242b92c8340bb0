#pragma once
// The request bodies of the account server's routes, written in the order listed.
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ServerConnection::Messages::Command {

struct Register : Restful::Message {
    std::uint32_t Version = 0; // the build version
    std::string Market;        // the store's name
    std::string Name;          // the chosen user name
    static constexpr auto Fields() {
        return std::tuple{F("version", &Register::Version), F("market", &Register::Market), F("name", &Register::Name)};
    }
};

struct Login : Restful::Message {
    std::uint32_t Version = 0;
    static constexpr auto Fields() { return std::tuple{F("version", &Login::Version)}; }
};

struct ChangeName : Restful::Message {
    std::string NewName;
    static constexpr auto Fields() { return std::tuple{F("newName", &ChangeName::NewName)}; }
};

/// `Token` is a fresh GUID for a star or medal offer, or the rewarded advert's completion token.
struct Purchase : Restful::Message {
    std::string Sku;
    ShopTypes ShopType{};
    std::string Token;
    static constexpr auto Fields() {
        return std::tuple{F("sku", &Purchase::Sku), F("shopType", &Purchase::ShopType), F("token", &Purchase::Token)};
    }
};

struct ClaimSeasonReward : Restful::Message {
    std::uint32_t Order = 0;
    static constexpr auto Fields() { return std::tuple{F("order", &ClaimSeasonReward::Order)}; }
};

struct UnlockChest : Restful::Message {
    std::uint64_t UserChestID = 0;
    static constexpr auto Fields() { return std::tuple{F("userChestID", &UnlockChest::UserChestID)}; }
};

struct GetChestAdsReward : Restful::Message {
    std::uint64_t ChestID = 0;
    static constexpr auto Fields() { return std::tuple{F("chestID", &GetChestAdsReward::ChestID)}; }
};

struct Upgrade : Restful::Message {
    std::string UUID;
    static constexpr auto Fields() { return std::tuple{F("uuid", &Upgrade::UUID)}; }
};

struct ChangeDeck : Restful::Message {
    /// A unit's root cell, or X = Y = 8 for a spell.
    struct DeckArmy {
        std::uint32_t X = 0;
        std::uint32_t Y = 0;
        std::uint32_t ArmyID = 0;
        std::string UUID;
        static constexpr auto Fields() {
            return std::tuple{F("x", &DeckArmy::X), F("y", &DeckArmy::Y), F("armyID", &DeckArmy::ArmyID),
                              F("uuid", &DeckArmy::UUID)};
        }
    };
    std::uint32_t Order = 0;
    std::optional<std::vector<DeckArmy>> Armies;
    static constexpr auto Fields() {
        return std::tuple{F("order", &ChangeDeck::Order), F("armies", &ChangeDeck::Armies)};
    }
};

struct SetTutorial : Restful::Message {
    std::string ID; // route id
    std::int32_t Step = 0;
    static constexpr auto Fields() { return std::tuple{F("ID", &SetTutorial::ID), F("step", &SetTutorial::Step)}; }
};

} // namespace ServerConnection::Messages::Command

namespace ServerConnection {
/// The feedback panel's report.
struct FeedbackMessage : Restful::Message {
    std::string Message;
    static constexpr auto Fields() { return std::tuple{F("message", &FeedbackMessage::Message)}; }
};
} // namespace ServerConnection
