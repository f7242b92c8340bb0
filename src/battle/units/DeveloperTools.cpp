/*
 * Gives developers two ways to check unit art: an animation tester that fires a rig's trigger on a
 * loop, and an overlay that draws a kind's hit circles over its unit. The scene holding them is
 * found by name in the scene list and opened by a key that is polled every frame. The tester finds
 * its rig in Start, a background task then fires it, and LateUpdate moves the bone. The overlay
 * looks its balance entry up once in Awake, and Draw rebuilds the circles from that entry on each
 * call.
 */
#include "battle/units/DeveloperTools.h"

#include "battle/logic/KindPart.h"
#include "battle/units/Unit.h"
#include "engine/assets/Assets.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/rigs/Animator.h"
#include "engine/rigs/Rig.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/GlobalData.h"
#include "foundation/GlobalUpdate.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Visual {

void AnimationTestController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.Ref(data, "target", target);
    followTarget = ctx.Get<bool>(data, "followTarget", followTarget);
    shootAnimationID = ctx.Get<std::string>(data, "shootAnimationID", shootAnimationID);
    boneName = ctx.Get<std::string>(data, "boneName", boneName);
}

void AnimationTestController::Start() {
    if (auto* rig = GetObject().GetComponentInChildren<engine::Rig>(true)) {
        skeleton = rig->GetHandle<engine::Rig>();
        bone = rig->FindBone(boneName);
        // The animator is looked up on the rig's own object, not on this component's. Without one
        // the handle stays empty and the loop below keeps waiting but fires nothing.
        if (auto* a = rig->GetObject().GetComponent<engine::Animator>()) animator = a->GetHandle<engine::Animator>();
    }
    // The lambda captures nothing and takes the handle as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first wait.
    StartTask([](engine::Handle<AnimationTestController> self) -> engine::Task<> {
        while (self) {
            co_await engine::WaitForSeconds(engine::Random::Range(2.5f, 3.5f));
            // Checked again because the component may have been destroyed during the wait.
            if (self && self->animator) self->animator->SetTrigger(self->shootAnimationID);
        }
    }(GetHandle<AnimationTestController>()));
}

void AnimationTestController::LateUpdate() {
    if (!followTarget || !target || !skeleton) return;
    skeleton->PlaceBoneAt(bone, target->transform.Position());
}

bool OpenUnitLab() {
    if (!GlobalData::Instance().BuildConfig.IsDebug) return false;
    const auto list = engine::Assets::LoadJson("scenes/scenes.json");
    if (!list || !list->is_array()) return false;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == "UnitLab") {
            // The position in scenes.json serves as the scene number, so the order of that list
            // matters.
            engine::Runtime::Main().LoadScene(static_cast<int>(i));
            return true;
        }
    return false;
}

namespace {
/// F9 opens the developer unit scene from anywhere, in a debug build.
class UnitLabKey : public GlobalUpdate::IGlobalUpdate {
public:
    void Tick(float) override {
        if (GlobalData::Instance().BuildConfig.IsDebug && engine::Input::GetKeyDown(SDLK_F9)) OpenUnitLab();
    }
};
} // namespace

void WatchUnitLabKey() {
    // Static, so the registered pointer stays valid after this returns and a later call removes
    // the same object.
    static UnitLabKey key;
    GlobalUpdate::Instance().Remove(&key); // once, however often it is asked
    GlobalUpdate::Instance().Add(&key);
}

} // namespace Visual

namespace UnitBalanceEditor {

UnitBalanceController::UnitBalanceController() { layer = 40; }
UnitBalanceController::~UnitBalanceController() = default;

void UnitBalanceController::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    id = ctx.Get<int>(json, "id", id);
    kind = ctx.Get<std::string>(json, "kind", kind);
}

void UnitBalanceController::Awake() { Spawn(id); }

void UnitBalanceController::Spawn(int entryID) {
    scale = GamePlayBalance::Instance().logicGridSize;
    auto& manager = UnitBalanceManager::Instance();
    // Cleared first, so a kind that matches no entry leaves null and Draw shows nothing.
    data = nullptr;
    if (kind.empty()) {
        data = manager.GetBalance(static_cast<std::uint32_t>(entryID));
    } else {
        // The pointer leads into the manager's own list, so it holds only while that list keeps
        // its entries in place.
        for (auto& entry : manager.data)
            if (entry.Key() == kind) data = &entry;
    }
    if (spawnedCharacter) engine::Object::DestroyImmediate(&spawnedCharacter->GetObject());
}

void UnitBalanceController::Draw(engine::DrawContext& ctx) {
    const Logic::UnitKindBalance* rules = data ? Logic::RulesOf(data->Kind.get()) : nullptr;
    // Also keeps the divisions by scale below from dividing by zero.
    if (!rules || scale <= 0) return;
    vertices.clear();
    indices.clear();
    const glm::vec2 at = GetTransform().Position();
    // Only the sign of the scale is used, to mirror the x offsets of a unit that faces left. With
    // a scale of 100, an origin x of 50 lands 0.5 to the right, or 0.5 to the left when mirrored.
    const float facing = GetTransform().LossyScale().x < 0 ? -1.0f : 1.0f;
    const auto ring = [&](glm::vec2 centre, float radius, engine::Color color) {
        constexpr int segments = 48;
        constexpr float width = 0.025f; // world units
        // All rings share one vertex list, so each ring's indices start from the vertices already
        // there: 0 for the first, 96 for the second.
        const int base = static_cast<int>(vertices.size());
        for (int i = 0; i < segments; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / segments;
            const glm::vec2 d{std::cos(a), std::sin(a)};
            vertices.push_back({centre + d * (radius - width), {0, 0}, color});
            vertices.push_back({centre + d * (radius + width), {0, 0}, color});
        }
        for (int i = 0; i < segments; ++i) {
            // Even offsets are the inner edge and odd ones the outer. The modulo closes the ring:
            // in the first one, i = 47 joins vertices 94 and 95 to 0 and 1.
            const int a = base + 2 * i, b = base + 2 * ((i + 1) % segments);
            for (int k : {a, a + 1, b + 1, a, b + 1, b})
                indices.push_back(k);
        }
    };
    const float s = static_cast<float>(scale);
    for (const auto& c : rules->colliders)
        ring(at + glm::vec2(facing * static_cast<float>(c.origin.x), static_cast<float>(c.origin.y)) / s,
             static_cast<float>(c.range) / s, {0.1f, 0.9f, 0.2f, 1});
    // The muzzle's radius is in world units and is not divided by the grid size, so it looks the
    // same for every kind.
    ring(at + glm::vec2(facing * static_cast<float>(rules->ShootPos.x), static_cast<float>(rules->ShootPos.y)) / s,
         0.1f, {0.95f, 0.1f, 0.1f, 1});
    ctx.list.AddTriangles(nullptr, layer, order, ctx.sequence, ctx.clip, vertices.data(), vertices.size(),
                          indices.data(), indices.size());
}

} // namespace UnitBalanceEditor
