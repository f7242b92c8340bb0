/*
 * Copies the balance values out of JSON and checks the ones that have a valid range. A failed
 * check is reported to the context and reading goes on, so one load can report several problems.
 */
#include "foundation/GamePlayBalance.h"

void GamePlayBalance::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    const auto grid = ctx.Require<std::vector<int>>(data, "GridSize");
    // A list of another length leaves GridSize as it was; on a fresh object that is (0, 0), so the
    // positive test at the end reports it too.
    if (grid.size() == 2)
        GridSize = {grid[0], grid[1]};
    else
        ctx.Error("GridSize", "must be [x, y]");
    logicGridSize = ctx.Require<int>(data, "logicGridSize");
    logicGridBetweenSize = ctx.Require<int>(data, "logicGridBetweenSize");
    bulletSpeed = ctx.Require<float>(data, "bulletSpeed");
    explotionRadius = ctx.Require<int>(data, "explotionRadius");
    outOfDistanceRange = ctx.Require<int>(data, "outOfDistanceRange");
    DragSensitivity = ctx.Require<float>(data, "DragSensitivity");
    turnTime = ctx.Require<int>(data, "turnTime");
    airShotHeight = ctx.Require<float>(data, "airShotHeight");
    const int lo = ctx.Require<int>(data, "minBattery");
    const int hi = ctx.Require<int>(data, "maxBattery");
    // The range is tested on the ints, before narrowing, because 256 cast to uint8_t would become
    // 0. When it fails, neither battery limit is changed.
    if (lo < 0 || hi > 255 || hi < lo)
        ctx.Error("maxBattery", "needs 0 <= minBattery <= maxBattery <= 255");
    else {
        minBattery = static_cast<std::uint8_t>(lo);
        maxBattery = static_cast<std::uint8_t>(hi);
    }
    UnitSlots = ctx.Require<int>(data, "UnitSlots");
    SpellSlots = ctx.Require<int>(data, "SpellSlots");
    aimingLine = ctx.Get<engine::AssetRef>(data, "aimingLine", {});
    DefaultHealParticle = ctx.Get<engine::AssetRef>(data, "DefaultHealParticle", {});
    debug = static_cast<std::uint32_t>(ctx.Get<int>(data, "debug", 0));
    if (logicGridSize <= 0) ctx.Error("logicGridSize", "must be positive");
    if (GridSize.x <= 0 || GridSize.y <= 0) ctx.Error("GridSize", "must be positive");
}
