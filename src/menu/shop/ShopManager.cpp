/*
 * Holds the latest shop reply for the process and answers lookups into it. A fetch goes through
 * RepaintData, which swaps in the whole reply and restarts the clock that RemainingTime measures
 * from, so pack and clock must change together. The lookups return pointers into the stored pack,
 * which the next reply makes invalid.
 */
#include "menu/shop/ShopManager.h"

#include "engine/assets/LoadContext.h"
#include "engine/core/Time.h"
#include "foundation/Format.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "menu/shop/Purchase.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

using ServerConnection::Restful::RestfulManager;

namespace {
// Turns an absent list into an empty one and leaves a present list untouched, so an offerless shop
// looks the same either way.
void Complete(ServerConnection::ShopPack& pack) {
    if (!pack.StaticShops) pack.StaticShops.emplace();
    if (!pack.DynamicShops) pack.DynamicShops.emplace();
}
} // namespace

engine::Task<> ShopManager::GetData() {
    // Shared by the reply callback and the wait below, so the flag lives as long as either still
    // holds it.
    auto done = std::make_shared<bool>(false);
    failed = false;
    RestfulManager::Instance().GetShop(
        [this, done](RestfulManager::ResponseData<ServerConnection::ShopPack> reply) {
            RepaintData(std::move(reply.Data));
            *done = true;
        },
        [this](const RestfulManager::ErrorCode& error) {
            failed = true;
            ShopPurchase::Toast("Error While getting ShopData Balance {0}", {ResponseCodeName(error.ResponseCode)});
        },
        true);
    co_await engine::WaitUntil([done] { return *done; });
    if (!ShopPack) ShopPack.emplace();
    Complete(*ShopPack);
}

const ServerConnection::Shop* ShopManager::GetStaticShop(const std::string& id) const {
    if (ShopPack && ShopPack->StaticShops)
        for (const auto& shop : *ShopPack->StaticShops)
            if (shop.Name == id) return &shop;
    engine::log::Error("Not Static Shop Found With ID {}", id);
    return nullptr;
}

// Matches the name of the nested Shop, so an offer without one is passed over. DynamicShopUI
// searches by the UserShop's own ID instead.
ServerConnection::UserShop* ShopManager::GetDynamicShop(const std::string& id) {
    if (ShopPack && ShopPack->DynamicShops)
        for (auto& offer : *ShopPack->DynamicShops)
            if (offer.Shop && offer.Shop->Name == id) return &offer;
    engine::log::Error("Not Dynamic Shop Found With ID {}", id);
    return nullptr;
}

void ShopManager::RepaintData(ServerConnection::ShopPack pack) {
    Complete(pack);
    ShopPack = std::move(pack);
    fetchedAt = engine::Time::UnscaledNow();
}

float ShopManager::RemainingTime(const ServerConnection::UserShop& offer) const {
    // An offer with 100 seconds left, fetched at 50 and asked about at 80, has 100 - (80 - 50) =
    // 70 left.
    const double left = offer.RemainingTime - (engine::Time::UnscaledNow() - fetchedAt);
    return static_cast<float>(std::max(0.0, left));
}

void ShopManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    auto rows = [&](const char* field) {
        auto it = json.find(field);
        if (it == json.end()) return nlohmann::json::array();
        // A missing field is silently an empty list; one of the wrong type is reported and then
        // also read as empty.
        if (!it->is_array()) ctx.Error(field, "must be a list of {key, ...} rows");
        return it->is_array() ? *it : nlohmann::json::array();
    };
    for (const auto& row : rows("ShopIcons"))
        ShopIcons.push_back({row.value("key", 0), row.value("icon", std::string())});
    for (const auto& row : rows("ShopIconsPrefabs"))
        ShopIconsPrefabs.push_back(
            {row.value("key", 0), engine::AssetRef::Parse(row.value("gameObject", std::string()))});
}
