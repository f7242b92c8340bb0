/*
 * Loads the local chest entries, joins the server's chests to them by name, and finds an entry by
 * server id or by name. `Load` has to come before `RefreshData`, since `RepaintData` drops the
 * reply when there is no local list. The code names defined here also serve the error toasts of
 * other managers.
 */
#include "server/ChestBalanceManager.h"

#include "engine/core/Log.h"
#include "foundation/Format.h"
#include "foundation/Notifications.h"

#include <memory>
#include <nlohmann/json.hpp>

using ServerConnection::Chest;
using Rest = ServerConnection::Restful::RestfulManager;

std::string ResponseCodeName(Rest::ResponseCode code) {
    switch (code) {
    case Rest::ResponseCode::Ok:
        return "Ok";
    case Rest::ResponseCode::CantConnectServer:
        return "CantConnectServer";
    case Rest::ResponseCode::BadRequest:
        return "BadRequest";
    case Rest::ResponseCode::Forbidden:
        return "Forbidden";
    case Rest::ResponseCode::NotFound:
        return "NotFound";
    }
    // A code without a case above leaves the switch and is shown as its decimal number.
    return std::to_string(static_cast<std::int32_t>(code));
}

void ChestBalanceManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    data.reset();
    const auto list = json.find("data");
    if (list == json.end() || list->is_null()) return;
    if (!list->is_array()) {
        ctx.Error("data", "is not a list");
        return;
    }
    // From here on an empty list differs from an absent one: `GetData` then logs that the id was
    // not found, not that the list is null.
    data.emplace();
    for (const auto& item : *list) {
        if (!item.is_object()) {
            ctx.Error("data", "holds an entry that is not an object");
            continue;
        }
        ChestLocalBalance entry;
        entry.ChestID = ctx.Require(item, "ChestID", std::string());
        entry.localData.closeChest = ctx.Get(item, "closeChest", std::string());
        entry.localData.openChest = ctx.Get(item, "openChest", std::string());
        data->push_back(std::move(entry));
    }
}

// Both callbacks set the shared flag, so the wait ends on failure too. The entries then keep the
// server data they had.
engine::Task<> ChestBalanceManager::RefreshData() {
    auto done = std::make_shared<bool>(false);
    Rest::Instance().GetChests(
        [this, done](Rest::ResponseData<std::vector<Chest>> reply) {
            RepaintData(reply.Data);
            *done = true;
        },
        [done](const Rest::ErrorCode& error) {
            if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                    Format("Error While getting ChestData Balance {0}", ResponseCodeName(error.ResponseCode))))
                toast->Show();
            *done = true;
        },
        true);
    co_await engine::WaitUntil([done] { return *done; });
}

// Entries that the reply does not name keep their earlier `serverData`, and chests without a local
// entry are ignored.
void ChestBalanceManager::RepaintData(const std::optional<std::vector<Chest>>& chests) {
    if (!chests || !data) return;
    for (const Chest& chest : *chests)
        for (auto& entry : *data)
            if (entry.ChestID == chest.Name) {
                entry.serverData = chest; // a later chest of the same name wins
                break;
            }
}

ChestBalanceManager::ChestLocalBalance* ChestBalanceManager::GetData(std::uint32_t ID) {
    if (!data) {
        engine::log::Error("chest balance manager list is null");
        return nullptr;
    }
    for (auto& entry : *data)
        if (entry.serverData && entry.serverData->ID == ID) return &entry;
    engine::log::Error("No ChestData found with ID {}", ID);
    return nullptr;
}

// This one compares the local `ChestID`, so it works before the server's chests arrive. Its
// result, like that of the lookup by id, points into `data` and does not survive a `Load`.
ChestBalanceManager::ChestLocalBalance* ChestBalanceManager::GetData(const std::string& chestID) {
    if (!data) {
        engine::log::Error("chest balance manager list is null");
        return nullptr;
    }
    for (auto& entry : *data)
        if (entry.ChestID == chestID) return &entry;
    engine::log::Error("No ChestData found with ID {}", chestID);
    return nullptr;
}
