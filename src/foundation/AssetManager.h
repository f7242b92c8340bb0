#pragma once
// Object templates that several parts of the game spawn (the spell button, the selection marker, the
// explosion, the fire on a wreck) and the picture shown while a shop icon loads.
#include "engine/assets/AssetRef.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Task.h"
#include "foundation/Preferences.h"
#include "foundation/Singletons.h"
#include "foundation/Types.h"

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

class AssetManager : public SingletonScriptableObject<AssetManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "AssetManager";

    template <typename T>
    struct DataPerColor {
        struct Entry {
            Preferences::Color color;
            T data;
        };
        std::vector<Entry> datas;
        T GetValue(Preferences::Color key, T fallback = T{}) const {
            for (const auto& e : datas)
                if (e.color == key) return e.data;
            return fallback;
        }
    };
    template <typename T>
    struct DataPerSide {
        struct Entry {
            ::Side side;
            T data;
        };
        std::vector<Entry> datas;
        T GetValue(::Side key, T fallback = T{}) const {
            for (const auto& e : datas)
                if (e.side == key) return e.data;
            return fallback;
        }
    };

    engine::AssetRef SpellUI;
    engine::AssetRef SelectObject;
    engine::AssetRef ExplosionObject;
    engine::AssetRef FireObject;
    std::string LoadingImageSpriteName;
    const engine::Sprite* LoadingImageSprite() const;

    /// The selection marker under `parent`, at its origin, inactive, pulsing and spinning; empty when the
    /// template can't be loaded or the parent is gone.
    engine::Task<engine::Handle<engine::Object>> MakeSelectObject(engine::Handle<engine::Object> parent);
    /// An explosion at a world position, its scale multiplied by `scale`.
    void MakeExplosion(glm::vec2 position, float scale);
    /// Any template at a world position; `spawned` runs with it once built (not when the load failed).
    void InstantiateAsset(engine::AssetRef ref, glm::vec2 position, std::function<void(engine::Object&)> spawned = {});

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;
};
