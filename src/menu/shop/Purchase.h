#pragma once
// Buying one shop offer: with stars or medals (checked on the device first, then sent, then paid locally
// once the server has granted it) or with a watched rewarded advert (its token sent instead of a price).
// Nothing reaches the account unless the server answered 200 with the rewards.
#include "engine/tasks/Task.h"
#include "server/Records.h"
#include "server/RestfulManager.h"

#include <functional>
#include <string>
#include <string_view>

namespace ShopPurchase {

/// "BadRequest" and the like; the number for a status that has no name.
std::string ResponseCodeName(ServerConnection::Restful::RestfulManager::ResponseCode code);
/// The localised text of `key` with {0}, {1}… filled in, then `tail` as it stands, shown as an error toast.
void Toast(std::string_view key, const std::vector<std::string>& args = {}, std::string_view tail = {});

/// Whether the account's stars or medals cover the price; false (with the price kind's toast) if not.
bool CanAfford(const ServerConnection::Shop& shop);
/// A star or medal purchase: CanAfford, then "shop/purchase" as a fixed purchase with a fresh token.
/// On success: every reward of the reply, then the price is consumed. True when bought.
engine::Task<bool> BuyWithCurrency(ServerConnection::Shop shop);
/// An advert purchase with the advert's token: on success each reward is applied on its own, in reply
/// order, and nothing is paid; a refusal is shown as "Purchase Failed {0} status {1}". True when bought.
engine::Task<bool> BuyWithAdvert(ServerConnection::Shop shop, std::string token);

/// Shows the shop's rewarded advert and calls back with its token when it was watched to the end; set by
/// the advert manager. Unset, an advert offer can't be bought.
inline std::function<void(std::function<void(std::string token)> onWatched)> ShowAdvert;

} // namespace ShopPurchase
