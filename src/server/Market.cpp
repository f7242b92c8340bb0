#include "server/Market.h"

#include "server/RestfulManager.h"
#include "server/RestfulOperations.h"

namespace MarketSystem {

using Rest = ServerConnection::Restful::RestfulManager;

engine::Task<> Initialize(std::shared_ptr<bool> failed) {
    auto done = std::make_shared<bool>(false);
    auto fail = [failed](const Rest::ErrorCode&) { *failed = true; };
    // The request goes out now; its own wait is not needed, since a failure must not end the step.
    auto request = Rest::Instance().Get<ServerConnection::ShopPack>(
        "shop", [done](const Rest::ResponseData<ServerConnection::ShopPack>&) { *done = true; }, fail, false, true,
        fail);
    co_await engine::WaitUntil([done] { return *done; });
}

} // namespace MarketSystem
