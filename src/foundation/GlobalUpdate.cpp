/*
 * Keeps one component, made on first use, that ticks registered items each frame. Removal only
 * blanks a slot, and Update compacts the list later, outside its loop.
 */
#include "foundation/GlobalUpdate.h"

#include "engine/core/Time.h"
#include "engine/scene/Object.h"

#include <algorithm>

namespace {
engine::Handle<GlobalUpdate> instance;
} // namespace

GlobalUpdate& GlobalUpdate::Instance() {
    if (!instance) {
        auto& object = engine::Object::Create("Global Update");
        engine::Object::DontDestroyOnLoad(object);
        instance = object.AddComponent<GlobalUpdate>().GetHandle<GlobalUpdate>();
    }
    return *instance;
}

void GlobalUpdate::Remove(IGlobalUpdate* item) {
    // Blanking shifts no other item, so a Tick may remove itself or others. An item added twice
    // loses both slots.
    std::replace(_globalUpdates.begin(), _globalUpdates.end(), item, static_cast<IGlobalUpdate*>(nullptr));
}

void GlobalUpdate::Setup() {
    _globalUpdates.clear();
    timer = 0;
}

void GlobalUpdate::Update() {
    const float dt = engine::Time::DeltaTime();
    const std::size_t count = _globalUpdates.size();
    // Indexed up to a count taken beforehand, because a Tick may call Add and reallocate the
    // vector.
    for (std::size_t i = 0; i < count; ++i)
        if (_globalUpdates[i]) _globalUpdates[i]->Tick(dt);
    timer += dt;
    if (timer >= timeToGC) {
        std::erase(_globalUpdates, nullptr);
        timer = 0;
    }
}
