#pragma once
// Avatar pictures by the server's avatar id. The designers list the avatars in the manager's asset (id,
// name, sprite); at start-up the server's list refreshes the ids and names of the rows it knows, and a
// screen asks for a picture by id, getting the default one when the id or its sprite is missing.
#include "engine/assets/AssetRef.h"
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"
#include "server/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

namespace AvatarSystem {

class AvatarManager : public SingletonScriptableObject<AvatarManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "AvatarSystem.AvatarManager";

    struct Data {
        std::string name;
        std::uint32_t id = 0;
        engine::AssetRef sprite;
        Data() = default;
        Data(std::uint32_t id, std::string name) : name(std::move(name)), id(id) {}
    };

    std::vector<Data> datas;
    engine::AssetRef defualtAvatar;
    /// The last GetData's request failed (its toast shown); the start-up offers to try again.
    bool failed = false;

    /// The start-up step "loading-avatars": asks for the server's avatars and ends once they are applied.
    /// A failure is toasted and the wait goes on.
    engine::Task<> GetData();
    /// Applies the server's list: each record renames the first row of its id; others are left alone.
    void Apply(const std::vector<ServerConnection::Avatar>& avatars);
    /// The picture of the avatar, or the default one (with a warning) when there is no row or no sprite.
    engine::Task<const engine::Sprite*> GetAvatar(std::uint32_t id);
    /// What GetAvatar would load, without loading: the row's sprite or the default.
    engine::AssetRef SpriteOf(std::uint32_t id) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

} // namespace AvatarSystem
