/*
 * Spawns shared object templates through coroutines that wait for the template to be instantiated.
 * MakeSelectObject hands its marker back to an awaiting caller, while MakeExplosion goes through
 * InstantiateAsset, which starts Spawn on the main scheduler and returns without a result.
 */
#include "foundation/AssetManager.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/LoadContext.h"
#include "engine/rendering/Sprite.h"
#include "engine/tweens/Tweens.h"

namespace {

// Parameters are taken by value because they must outlive the suspension below, when the caller's
// own may be gone.
engine::Task<> Spawn(engine::AssetRef ref, glm::vec2 position, std::function<void(engine::Object&)> spawned) {
    engine::Handle<engine::Object> object = co_await engine::InstantiateAsync(ref, {});
    if (!object) co_return;
    object->transform.SetPosition(position);
    if (spawned) spawned(*object);
}

} // namespace

const engine::Sprite* AssetManager::LoadingImageSprite() const { return engine::Sprites::Find(LoadingImageSpriteName); }

engine::Task<engine::Handle<engine::Object>> AssetManager::MakeSelectObject(engine::Handle<engine::Object> parent) {
    engine::Handle<engine::Object> marker = co_await engine::InstantiateAsync(SelectObject, {});
    // The parent is tested after the wait since it can disappear meanwhile; the marker is then
    // destroyed rather than left without an owner.
    if (!marker || !parent) {
        if (marker) engine::Object::Destroy(marker.Get());
        co_return engine::Handle<engine::Object>();
    }
    marker->SetParent(parent.Get());
    marker->transform.SetLocalPosition({0, 0});
    marker->SetActive(false);
    engine::Tweens::PunchScale(*marker, {0.2f, 0.2f}, 1, 1, 1).SetLoops(-1, engine::LoopType::Restart);
    // 360 degrees in 3.6 seconds is 100 degrees a second, and linear easing hides the seam between
    // loops.
    engine::Tweens::LocalRotate(*marker, 360, 3.6f, engine::RotateMode::Beyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
    co_return marker;
}

void AssetManager::MakeExplosion(glm::vec2 position, float scale) {
    InstantiateAsset(ExplosionObject, position,
                     [scale](engine::Object& o) { o.transform.SetLocalScale(o.transform.LocalScale() * scale); });
}

void AssetManager::InstantiateAsset(engine::AssetRef ref, glm::vec2 position,
                                    std::function<void(engine::Object&)> spawned) {
    engine::Scheduler::Main().Start(Spawn(std::move(ref), position, std::move(spawned)));
}

void AssetManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    SpellUI = ctx.Get(json, "SpellUI", SpellUI);
    SelectObject = ctx.Get(json, "SelectObject", SelectObject);
    ExplosionObject = ctx.Get(json, "ExplosionObject", ExplosionObject);
    FireObject = ctx.Get(json, "FireObject", FireObject);
    LoadingImageSpriteName = ctx.Get<std::string>(json, "LoadingImageSprite", "");
}
