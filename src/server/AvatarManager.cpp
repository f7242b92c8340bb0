/*
 * Keeps the avatar rows read from the asset, updates their names from the server, and loads the
 * picture for an id. `Load` has to fill the rows before `GetData` applies a reply, because `Apply`
 * changes existing rows and adds none. `GetAvatar` picks a reference through `SpriteOf`, then
 * loads it.
 */
#include "server/AvatarManager.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/LoadContext.h"
#include "engine/core/Log.h"
#include "foundation/Format.h"
#include "foundation/Notifications.h"
#include "server/ChestBalanceManager.h"
#include "server/RestfulManager.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

namespace AvatarSystem {

using Rest = ServerConnection::Restful::RestfulManager;

void AvatarManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    datas.clear();
    defualtAvatar = ctx.Get(json, "defualtAvatar", engine::AssetRef());
    const nlohmann::json* rows = ctx.Find(json, "datas");
    // An absent or null list leaves no rows, and lookups then give the default picture.
    if (!rows || rows->is_null()) return;
    if (!rows->is_array()) return ctx.Error("datas", "is not a list");
    for (const auto& row : *rows) {
        if (!row.is_object()) {
            ctx.Error("datas", "holds a row that is not an object");
            continue;
        }
        const int id = ctx.Require<int>(row, "id", 0);
        if (id < 0) ctx.Error("datas", "holds a negative id");
        // A negative id is reported, but its row is kept with id 0. Clamping before the cast keeps
        // -1 from turning into 4294967295.
        Data data(static_cast<std::uint32_t>(std::max(id, 0)), ctx.Get<std::string>(row, "name", ""));
        data.sprite = ctx.Get(row, "sprite", engine::AssetRef());
        datas.push_back(std::move(data));
    }
}

void AvatarManager::Apply(const std::vector<ServerConnection::Avatar>& avatars) {
    for (const auto& avatar : avatars)
        for (Data& row : datas)
            if (row.id == avatar.ID) {
                row.id = avatar.ID;
                row.name = avatar.Name;
                break;
            }
}

engine::Task<> AvatarManager::GetData() {
    // Reset for each request, so the flag tells of the latest one and not of an earlier failure.
    failed = false;
    auto done = std::make_shared<bool>(false); // the callbacks may outlive this task
    Rest::Instance().GetAvatar(
        [this, done](const Rest::ResponseData<std::vector<ServerConnection::Avatar>>& reply) {
            Apply(reply.Data);
            *done = true;
        },
        [this](const Rest::ErrorCode& error) {
            // `done` stays false here, so `failed` is the only sign of the failure that a caller
            // can read.
            failed = true;
            if (auto* toast = ToastNotificationManager::Instance().MakeErrorNotif(
                    Format("Error While getting Avatars {0}", ResponseCodeName(error.ResponseCode))))
                toast->Show();
        },
        true);
    // The condition holds its own copy of the pointer, which keeps the flag alive for as long as
    // it is polled.
    co_await engine::WaitUntil([done] { return *done; });
}

engine::AssetRef AvatarManager::SpriteOf(std::uint32_t id) const {
    for (const Data& row : datas)
        if (row.id == id) {
            // The first row with the id decides: if its sprite is empty, later rows are not tried.
            if (row.sprite.Empty()) {
                engine::log::Warn("Avatar Data type of ID {} has no assetreference", id);
                return defualtAvatar;
            }
            return row.sprite;
        }
    engine::log::Warn("No Avatar Data found type of ID {}", id);
    return defualtAvatar;
}

engine::Task<const engine::Sprite*> AvatarManager::GetAvatar(std::uint32_t id) {
    // The reference is a copy, so changes to `datas` during the load below do not affect it.
    const engine::AssetRef ref = SpriteOf(id);
    const engine::Sprite* sprite = co_await engine::LoadSpriteAsync(ref);
    // A reference that names no sprite gives the default picture, so a screen always has one to show.
    if (!sprite && !(ref == defualtAvatar)) sprite = co_await engine::LoadSpriteAsync(defualtAvatar);
    // Null here means that the default picture did not load either.
    co_return sprite;
}

} // namespace AvatarSystem
