#pragma once
// Small values that travel in commands, deck data, saves and events.
//
// `SerializeVector2Int` is a logic position (logic units, 10000 to a board cell at the shipped balance),
// JSON {"X": .., "Y": ..}. `GridCoordination` is a board or deck cell, JSON {"x": .., "y": ..}.
// `ItemSpawnData` is where a projectile spawned or hit, in world units.
#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

struct SerializeVector2Int {
    int X = 0;
    int Y = 0;

    SerializeVector2Int() = default;
    SerializeVector2Int(int x, int y) : X(x), Y(y) {}
    explicit SerializeVector2Int(glm::ivec2 p) : X(p.x), Y(p.y) {}

    glm::ivec2 ToVector2Int() const { return {X, Y}; }
    glm::vec2 ToVector2() const { return {static_cast<float>(X), static_cast<float>(Y)}; }
    friend bool operator==(const SerializeVector2Int&, const SerializeVector2Int&) = default;
};

struct GridCoordination {
    int x = 0;
    int y = 0;

    GridCoordination() = default;
    GridCoordination(int x, int y) : x(x), y(y) {}
    friend bool operator==(const GridCoordination&, const GridCoordination&) = default;
    std::size_t GetHashCode() const {
        return std::hash<long long>{}((static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y));
    }
};

template <>
struct std::hash<GridCoordination> {
    std::size_t operator()(const GridCoordination& c) const { return c.GetHashCode(); }
};

struct ItemSpawnData {
    glm::vec2 position{0, 0};

    ItemSpawnData() = default;
    explicit ItemSpawnData(glm::vec2 position) : position(position) {}
};

// A member that is missing or not a whole number keeps its default, as a save or command written by an
// older build must still read.
void to_json(nlohmann::json& j, const SerializeVector2Int& v);
void from_json(const nlohmann::json& j, SerializeVector2Int& v);
void to_json(nlohmann::json& j, const GridCoordination& c);
void from_json(const nlohmann::json& j, GridCoordination& c);
