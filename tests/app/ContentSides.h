#pragma once
// The sides of a local match built from the game's own content: every army of the server's content at
// level 1, as the server hands them out, and a side's units placed on named cells with its spells. The bot
// tests and the match benchmarks all build their matches with these.
#include "battle/match/LocalModes.h"
#include "engine/assets/Assets.h"
#include "server/Records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <tuple>
#include <vector>

namespace content_sides {

/// The content's armies at level 1: its units, or its spells; each unit's health multiplied by `healthScale`
/// (never below 1).
inline std::vector<ServerConnection::Army> Armies(bool spells, float healthScale = 1) {
    const auto content = engine::Assets::LoadJson("server/armies.json");
    std::vector<ServerConnection::Army> out;
    if (!content) return out;
    for (const auto& item : (*content)[spells ? "spells" : "units"]) {
        ServerConnection::ArmyData level;
        level.Level = 1;
        const std::uint32_t health = item.value("health", 0u);
        level.Health = health && healthScale != 1
                           ? std::max(1u, static_cast<std::uint32_t>(static_cast<float>(health) * healthScale))
                           : health;
        level.Damage = item["damage"].get<std::uint32_t>();
        ServerConnection::ArmyData ultimate = level;
        ultimate.Health = 0;
        ultimate.Damage = item.value("ultimateDamage", 0u);
        ServerConnection::Army army;
        army.ID = item["ID"].get<std::uint32_t>();
        army.Type = item["type"].get<std::uint32_t>();
        army.Name = item["name"].get<std::string>();
        army.MaxLevel = 10;
        army.Data = std::vector{level};
        army.UltraPowerData = std::vector{ultimate};
        out.push_back(std::move(army));
    }
    return out;
}

/// The id of the army of that name; 0, said on stderr, when the content has none.
inline std::uint32_t IdOf(const std::vector<ServerConnection::Army>& armies, std::string_view name) {
    for (const auto& army : armies)
        if (army.Name == name) return army.ID;
    std::fprintf(stderr, "no army %.*s in the content\n", static_cast<int>(name.size()), name.data());
    return 0;
}

/// A unit by name on its cell.
using Placed = std::tuple<const char*, int, int>;

/// One side: each unit on its cell and each spell, all at level 1.
inline GameplaySystem::Modes::TestMatchMode::SpawnData Side(const std::vector<ServerConnection::Army>& units,
                                                            const std::vector<ServerConnection::Army>& spells,
                                                            const std::vector<Placed>& placed,
                                                            const std::vector<std::string_view>& cast) {
    GameplaySystem::Modes::TestMatchMode::SpawnData data;
    for (const auto& [name, x, y] : placed)
        data.unitData.push_back({x, y, IdOf(units, name), 1});
    for (const auto name : cast)
        data.spellData.push_back({0, static_cast<int>(IdOf(spells, name)), 1});
    return data;
}

/// The names of all the spells, in the content's order.
inline std::vector<std::string_view> AllOf(const std::vector<ServerConnection::Army>& spells) {
    std::vector<std::string_view> names;
    for (const auto& spell : spells)
        names.push_back(spell.Name);
    return names;
}

} // namespace content_sides
