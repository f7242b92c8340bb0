#pragma once
// The game's balance of each unit kind and spell: an entry written by the designers (pictures, templates,
// footprint and the kind's own part) joined after sign-in with the server's `Army` record, which holds the
// numbers of each level. The join key is the entry's key, which is also the server's army name and the
// kind's class name. Lookups go by the server's army id, by the kind's class, and by level.
#include "foundation/Singletons.h"
#include "server/BalanceEntry.h"
#include "server/Records.h"
#include "server/RestfulManager.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

class UnitBalanceManager : public SingletonScriptableObject<UnitBalanceManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "UnitBalanceManager";

    struct UnitLocalBalance {
        explicit UnitLocalBalance(std::unique_ptr<Balance::KindPart> kind) : Kind(std::move(kind)) {}
        std::unique_ptr<Balance::KindPart> Kind; // key, id and the kind's own rules
        std::optional<ServerConnection::Army> ServerBalance;
        std::vector<glm::ivec2> OccupyingSpace; // deck footprint, in cells
        std::string icon;                       // sprite
        std::string shape;                      // the scene half's object template
        std::string spineAsset;
        std::string spineIcon;

        const std::string& Key() const { return Kind->Key(); }
        std::uint32_t ID() const { return Kind->ID(); }
        std::string GetName() const { return Key() + "-name"; }
        std::string Description() const { return Key() + "-description"; }
        std::string UltimateDescription() const { return Key() + "-special-power"; }
        const std::string& GetShape(int /*level*/, int /*team*/) const { return shape; }
        const ServerConnection::ArmyData* GetServerBalance(std::uint32_t level) const;
        const ServerConnection::ArmyData* GetUltimateServerBalance(std::uint32_t level) const;
    };

    /// The kinds' makers by class name; the game fills it before the manager's first use.
    static Balance::KindRegistry& Kinds();

    std::vector<UnitLocalBalance> data;

    /// The army reply of the start-up: joins on 200, else a toast with the status.
    void RefreshData(
        const ServerConnection::Restful::RestfulManager::ResponseData<std::vector<ServerConnection::Army>>& reply);
    void RepaintData(const std::vector<ServerConnection::Army>& armies);
    /// The entry of that server army id; null (logged) when none.
    UnitLocalBalance* GetBalance(std::uint32_t id);
    /// The first entry whose kind part is exactly `T`; null (logged) when none.
    template <typename T>
    T* GetBalance() {
        for (auto& entry : data) {
            Balance::KindPart& kind = *entry.Kind;
            if (typeid(kind) == typeid(T)) return static_cast<T*>(&kind);
        }
        NotFoundByType(typeid(T).name());
        return nullptr;
    }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    static void NotFoundByType(const char* name);
};

class SpellBalanceManager : public SingletonScriptableObject<SpellBalanceManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "SpellBalanceManager";

    struct SpellLocalBalance {
        struct Balance {
            int damage = 0;
            int OccupyingSpace = 0; // share of the deck's spell room
        };
        explicit SpellLocalBalance(std::unique_ptr<::Balance::KindPart> kind) : Kind(std::move(kind)) {}
        std::unique_ptr<::Balance::KindPart> Kind;
        Balance LocalBalance;
        std::optional<ServerConnection::Army> ServerBalance;
        std::string icon;

        const std::string& Key() const { return Kind->Key(); }
        std::uint32_t ID() const { return Kind->ID(); }
        std::string GetName() const { return Key() + "-name"; }
        std::string Description() const { return Key() + "-description"; }
        /// The level's record; null (logged) when the server lists none, a negative level included.
        const ServerConnection::ArmyData* GetBalance(int level) const;
        const ServerConnection::ArmyData* GetServerBalance(std::uint32_t level) const;
    };

    static ::Balance::KindRegistry& Kinds();

    std::vector<SpellLocalBalance> data;

    void RefreshData(
        const ServerConnection::Restful::RestfulManager::ResponseData<std::vector<ServerConnection::Army>>& reply);
    void RepaintData(const std::vector<ServerConnection::Army>& armies);
    SpellLocalBalance* GetBalance(std::uint32_t id);
    template <typename T>
    T* GetBalance() {
        for (auto& entry : data) {
            ::Balance::KindPart& kind = *entry.Kind;
            if (typeid(kind) == typeid(T)) return static_cast<T*>(&kind);
        }
        NotFoundByType(typeid(T).name());
        return nullptr;
    }

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

private:
    static void NotFoundByType(const char* name);
};
