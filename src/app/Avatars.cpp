/*
 * Turns a callback request for an avatar into a task on the main scheduler, which waits for the
 * picture and then hands it over.
 */
#include "app/Avatars.h"

#include "battle/match/PlayerInGameHUD.h"
#include "engine/tasks/Scheduler.h"
#include "server/AvatarManager.h"

#include <functional>

namespace app {

namespace {
// Taking both parameters by value keeps them valid across the wait.
engine::Task<> Deliver(std::uint32_t id, std::function<void(const engine::Sprite*)> then) {
    const engine::Sprite* sprite = co_await AvatarSystem::AvatarManager::Instance().GetAvatar(id);
    if (then) then(sprite);
}
} // namespace

void ConnectAvatars() {
    PlayerInGameHUD::GetAvatar = [](std::uint32_t id, std::function<void(const engine::Sprite*)> then) {
        engine::Scheduler::Main().Start(Deliver(id, std::move(then)));
    };
}

} // namespace app
