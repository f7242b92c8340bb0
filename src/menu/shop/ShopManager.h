#pragma once
// The shop's data for the whole process: the server's fixed offers and the player's timed offers, the
// local offer pictures an offer's address may name, and where each timed offer sits in the shop's strip.
//
// The timed offers' remaining times are the server's at the moment of the fetch; `RemainingTime` counts
// them down from then on in unscaled time, so a countdown reads the same at every menu visit.
#include "engine/assets/AssetRef.h"
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"
#include "server/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ShopManager : public SingletonScriptableObject<ShopManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "ShopManager";

    struct ShopIcon {
        std::int32_t key = 0;
        std::string icon; // sprite
    };
    struct ShopPrefab {
        std::int32_t key = 0;
        engine::AssetRef gameObject;
    };
    struct DynamicShopLink {
        std::int32_t key = 0; // Shop.ID of the timed offer
        float position = 0;   // where the offer begins inside the timed-offer section, along the reading
    };

    /// The last "shop" reply; both lists are present (maybe empty) once GetData has finished.
    std::optional<ServerConnection::ShopPack> ShopPack;
    std::vector<ShopIcon> ShopIcons;
    std::vector<ShopPrefab> ShopIconsPrefabs;
    std::vector<DynamicShopLink> dynamicShops;

    /// The last GetData's request failed (toasted): it doesn't complete, and the start-up offers to try again.
    bool failed = false;

    /// Fetches the shop once. A failure is shown as a toast, keeps what was there and sets `failed`; the
    /// task then completes only if a later try succeeds.
    engine::Task<> GetData();
    /// The fixed offer of that name; null (logged) when the server has none.
    const ServerConnection::Shop* GetStaticShop(const std::string& id) const;
    ServerConnection::UserShop* GetDynamicShop(const std::string& id);
    void RepaintData(ServerConnection::ShopPack pack);
    /// Seconds left of a timed offer now, counted from the fetch; never below 0.
    float RemainingTime(const ServerConnection::UserShop& offer) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    double fetchedAt = 0; // engine::Time::UnscaledNow() of the reply
};
