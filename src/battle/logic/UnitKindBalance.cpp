/*
 * Reads a kind's shared balance fields from JSON over the values already in the record. Absent
 * fields keep those values, while malformed ones are reported to the load context and reading goes
 * on, so one pass can report several errors.
 */
#include "battle/logic/UnitKindBalance.h"

#include "engine/assets/LoadContext.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Logic {

namespace {
glm::ivec2 ReadPoint(const nlohmann::json& data, const char* field, glm::ivec2 fallback, engine::LoadContext& ctx) {
    auto it = data.find(field);
    if (it == data.end() || it->is_null()) return fallback;
    if (!it->is_object()) {
        ctx.Error(field, "must be {x, y}");
        return fallback;
    }
    // Each axis falls back by itself: {x: 5} over a fallback of (0, 7) gives (5, 7).
    return {ctx.Get<int>(*it, "x", fallback.x), ctx.Get<int>(*it, "y", fallback.y)};
}
} // namespace

void UnitKindBalance::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Key = ctx.Get<std::string>(data, "Key", Key);
    const int type = ctx.Get<int>(data, "unitType", static_cast<int>(unitType));
    // Checked before the cast, so a bad number leaves the earlier type in place.
    if (type == 1 || type == 2)
        unitType = static_cast<UnitType>(type);
    else
        ctx.Error("unitType", "must be 1 (Human) or 2 (Equipment)");
    ShootPos = ReadPoint(data, "ShootPos", ShootPos, ctx);
    auto list = data.find("colliders");
    if (list == data.end() || list->is_null()) return;
    if (!list->is_array()) return ctx.Error("colliders", "must be a list");
    // A list in the data replaces the old circles entirely, and an empty one leaves none.
    colliders.clear();
    for (const nlohmann::json& entry : *list) {
        ColliderData c;
        c.origin = ReadPoint(entry, "origin", c.origin, ctx);
        c.range = ctx.Get<int>(entry, "range", 0);
        const int kind = ctx.Get<int>(entry, "type", 0);
        if (kind < 0 || kind > 2) ctx.Error("colliders.type", "must be 0 (Body), 1 (Head) or 2 (Action)");
        // The clamp keeps the enum valid even after the error above: 5 is stored as 2.
        c.type = static_cast<RaycastSystem::ColliderType>(std::clamp(kind, 0, 2));
        if (c.range < 0) ctx.Error("colliders.range", "must not be negative");
        colliders.push_back(c);
    }
}

} // namespace Logic
