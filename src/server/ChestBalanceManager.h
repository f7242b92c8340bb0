#pragma once
// The designers' chest entries (pictures of the closed and the opened chest) joined with the server's chest
// definitions by name, so a screen finds a chest from its server id or its name.
#include "engine/tasks/Task.h"
#include "foundation/Singletons.h"
#include "server/Records.h"
#include "server/RestfulManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ChestBalanceManager : public SingletonScriptableObject<ChestBalanceManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "ChestBalanceManager";

    struct ChestLocalBalance {
        struct LocalData {
            std::string closeChest; // sprites
            std::string openChest;
        };
        std::string ChestID; // the server's Chest.Name of this chest
        std::optional<ServerConnection::Chest> serverData;
        LocalData localData;

        std::uint32_t ID() const { return serverData ? serverData->ID : 0; }
        std::string GetName() const { return serverData ? serverData->Name : std::string(); }
    };

    std::optional<std::vector<ChestLocalBalance>> data;

    /// Asks for the chests and joins them; ends after the reply, whatever it was (a failure is toasted).
    engine::Task<> RefreshData();
    void RepaintData(const std::optional<std::vector<ServerConnection::Chest>>& chests);
    /// By server chest id; null (logged) when none.
    ChestLocalBalance* GetData(std::uint32_t ID);
    /// By chest name; null (logged) when none.
    ChestLocalBalance* GetData(const std::string& chestID);

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};

/// The name of a status the dispatcher knows ("BadRequest"), else its number.
std::string ResponseCodeName(ServerConnection::Restful::RestfulManager::ResponseCode code);
