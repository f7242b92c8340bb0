#pragma once
// The gameplay constants, set by designers in "Managers/GamePlayBalance.json" and never changed at run
// time. Units: logic units (10000 to a board cell at the shipped values), seconds, world units.
#include "engine/assets/AssetRef.h"
#include "foundation/Singletons.h"

#include <cstdint>

struct Vector2Int {
    int x = 0, y = 0;
    friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

class GamePlayBalance : public SingletonScriptableObject<GamePlayBalance, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "GamePlayBalance";

    Vector2Int GridSize;                   // cells of one board: x across, y up
    std::int32_t logicGridSize = 0;        // logic units per cell
    std::int32_t logicGridBetweenSize = 0; // logic units between the two boards
    float bulletSpeed = 0;                 // world units per second when a shot asks for -1
    std::int32_t explotionRadius = 0;      // logic units
    std::int32_t outOfDistanceRange = 0;   // logic units of a straight shot that hits nothing
    float DragSensitivity = 0;
    std::int32_t turnTime = 0; // seconds
    float airShotHeight = 0;   // world units above the midpoint of an arc
    std::uint8_t minBattery = 0;
    std::uint8_t maxBattery = 0;
    std::int32_t UnitSlots = 0;
    std::int32_t SpellSlots = 0;
    engine::AssetRef aimingLine;          // template with an AimingLine component
    engine::AssetRef DefaultHealParticle; // template
    std::uint32_t debug = 0;              // GameDebug categories that are on

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};
