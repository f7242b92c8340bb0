#pragma once
// What the rules read of a unit kind's editor-set balance entry: its key, type, muzzle offset and hit
// circles. Offsets are logic units with x as seen by a unit facing +x; a unit facing -x mirrors them.
// Each kind derives its own record with its tuning constants and reads them back from its units.
#include "battle/logic/Physics.h"
#include "battle/logic/Records.h"

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {
class LoadContext;
}

namespace Logic {

struct ColliderData {
    glm::ivec2 origin{0, 0};
    int range = 0; // radius
    RaycastSystem::ColliderType type = RaycastSystem::ColliderType::Body;
};

/// A unit's numbers for one level.
struct UnitBalance {
    int damage = 0;
    int ultimateDamage = 0;
    int health = 0;
    std::vector<Coord> OccupyingSpace; // deck footprint
};

struct UnitKindBalance {
    explicit UnitKindBalance(std::string key) : Key(std::move(key)) {}
    virtual ~UnitKindBalance() = default;

    std::string Key; // the kind's class name and its server army name
    std::uint32_t ID = 0;
    UnitType unitType = UnitType::Human;
    glm::ivec2 ShootPos{0, 0};
    std::vector<ColliderData> colliders;

    /// Reads the fields above that `data` holds; a kind adds its own constants.
    virtual void Load(const nlohmann::json& data, engine::LoadContext& ctx);
};

} // namespace Logic
