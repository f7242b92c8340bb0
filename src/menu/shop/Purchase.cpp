/*
 * Carries a purchase from the price check to the account update. Both ways of buying go through
 * Send, which turns the callback style of RestfulManager into something a coroutine can await. The
 * reply lands in a shared Outcome, and the buying function then either applies the rewards through
 * UserManager or reports the refusal and returns false. Toast is the common way to tell the
 * player, also used by the shop pictures.
 */
#include "menu/shop/Purchase.h"

#include "foundation/GameDebug.h"
#include "foundation/Localization.h"
#include "foundation/Notifications.h"
#include "server/UserManager.h"

#include <fmt/args.h>
#include <fmt/format.h>
#include <memory>

using ServerConnection::PriceTypes;
using ServerConnection::Reward;
using ServerConnection::ShopTypes;
using ServerConnection::Restful::RestfulManager;

namespace ShopPurchase {

std::string ResponseCodeName(RestfulManager::ResponseCode code) {
    switch (code) {
    case RestfulManager::ResponseCode::Ok:
        return "Ok";
    case RestfulManager::ResponseCode::CantConnectServer:
        return "CantConnectServer";
    case RestfulManager::ResponseCode::BadRequest:
        return "BadRequest";
    case RestfulManager::ResponseCode::Forbidden:
        return "Forbidden";
    case RestfulManager::ResponseCode::NotFound:
        return "NotFound";
    }
    // The switch has no default, so a compiler that checks enum switches can point out a newly
    // added code without a name.
    return std::to_string(static_cast<int>(code));
}

void Toast(std::string_view key, const std::vector<std::string>& args, std::string_view tail) {
    std::string text = Localization::LocalizationManager::Instance().GetText(key);
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const auto& a : args)
        store.push_back(a);
    // vformat throws on a malformed pattern and also when a placeholder has no argument. Since
    // text is assigned only on success, it then still holds the plain translation. With "Status
    // {0}" and the argument "NotFound" the result is "Status NotFound".
    try {
        text = fmt::vformat(text, store);
    } catch (const fmt::format_error&) { // NOLINT(bugprone-empty-catch): nothing to do, as said below
        // a translation with a stray brace shows as written
    }
    // The tail is added after formatting, so braces in it, as in a picture address, are not read
    // as placeholders.
    if (!tail.empty()) text += " " + std::string(tail);
    if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(text)) toast->Show();
}

bool CanAfford(const ServerConnection::Shop& shop) {
    // Missing user data counts as a balance of 0, so only a price of 0 would pass. A balance equal
    // to the price is enough: 50 stars buy an offer of 50.
    const auto& user = UserManager::Instance().UserData;
    if (shop.PriceType == PriceTypes::STAR) {
        if ((user ? user->Star : 0) >= shop.Price) return true;
        Toast("Not Enough Star to Purchase package");
        return false;
    }
    if (shop.PriceType == PriceTypes::MEDAL) {
        if ((user ? user->Medal : 0) >= shop.Price) return true;
        Toast("Not Enough Medal to Purchase package");
        return false;
    }
    // Any other price kind can't be paid from the account and is turned down without a toast.
    return false;
}

namespace {

// Shared by the two reply callbacks and the waiting coroutine. The callbacks set done last, so
// whoever sees it finds the other fields filled in; ok stays false on an error.
struct Outcome {
    bool done = false;
    bool ok = false;
    std::vector<Reward> rewards;
    RestfulManager::ErrorCode error;
};

engine::Task<std::shared_ptr<Outcome>> Send(ShopTypes type, std::string sku, std::string token) {
    // Held by shared_ptr because the callbacks may run after the coroutine is gone and still need
    // somewhere to write.
    auto outcome = std::make_shared<Outcome>();
    RestfulManager::Instance().ShopPurchase(
        type, std::move(sku), std::move(token),
        [outcome](RestfulManager::ResponseData<std::vector<Reward>> reply) {
            outcome->ok = true;
            outcome->rewards = std::move(reply.Data);
            outcome->done = true;
        },
        [outcome](RestfulManager::ErrorCode error) {
            outcome->error = std::move(error);
            outcome->done = true;
        },
        true);
    co_await engine::WaitUntil([outcome] { return outcome->done; });
    co_return outcome;
}

} // namespace

// The offer is taken by value so that the coroutine owns it across the wait, whatever happens to
// the shop list meanwhile. A refusal by the server is only logged here; the toast for a low
// balance comes from CanAfford.
engine::Task<bool> BuyWithCurrency(ServerConnection::Shop shop) {
    if (!CanAfford(shop)) co_return false;
    auto outcome = co_await Send(ShopTypes::STATIC, shop.Sku, RestfulManager::NewGuid());
    if (!outcome->ok) {
        GameDebug::Log("purchase of " + shop.Name + " refused: " + outcome->error.RawData, GameDebug::Custom);
        co_return false;
    }
    auto& users = UserManager::Instance();
    users.AddReward(outcome->rewards);
    users.ConsumeCurrency(shop.PriceType, shop.Price);
    co_return true;
}

// No balance check takes place, because the advert's token stands in for the price. Unlike a
// currency purchase, a refusal is both logged and shown to the player.
engine::Task<bool> BuyWithAdvert(ServerConnection::Shop shop, std::string token) {
    auto outcome = co_await Send(ShopTypes::AD, shop.Sku, std::move(token));
    if (!outcome->ok) {
        GameDebug::Log(outcome->error.RawData, GameDebug::Custom);
        Toast("Purchase Failed {0} status {1}", {shop.Name, ResponseCodeName(outcome->error.ResponseCode)});
        co_return false;
    }
    for (const auto& reward : outcome->rewards)
        UserManager::Instance().AddReward({reward});
    co_return true;
}

} // namespace ShopPurchase
