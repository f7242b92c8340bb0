#pragma once
// Loading assets by reference from a task. A load completes on a later frame, never inside the call, so
// callers are written as they will be once loads take real time; like every task it ends with its owner.
//
//     Task<> Explosions::Spawn(AssetRef ref, glm::vec2 at) {
//         Handle<Object> boom = co_await InstantiateAsync(ref, {});
//         if (boom) boom->transform.SetPosition(at);
//     }
#include "engine/assets/AssetRef.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Task.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace engine {

/// A template file, read and parsed, ready to be built any number of times.
struct TemplateAsset {
    std::string file;
    nlohmann::json root;
};

/// The template in `ref.path`; null (and logged with the file) when it can't be read. A template stays
/// loaded as long as someone holds what a load gave: until then every later load of the same file takes it
/// without reading the file again. Holding a load's result is how a scene preloads what it will spawn.
Task<std::shared_ptr<const TemplateAsset>> LoadTemplateAsync(AssetRef ref);

/// The template of `path` while someone holds it loaded, else null.
std::shared_ptr<const TemplateAsset> LoadedTemplate(const std::string& path);

/// Builds a loaded template under `parent` (null: a root of the active scene).
Object* Instantiate(const TemplateAsset& asset, Object* parent);

/// Loads the template and builds it under `parent`, or as a root of the active scene when no parent is
/// given. Empty when the load failed, or when the parent was given and is gone by the time it is ready.
Task<Handle<Object>> InstantiateAsync(AssetRef ref, Handle<Object> parent);

/// The sprite named `ref.path`, or `ref.path/ref.name` when the reference has a name ("units/gunner#head").
/// Null, with an error naming it, when no atlas holds it.
inline Task<const Sprite*> LoadSpriteAsync(AssetRef ref) {
    co_await NextFrame();
    co_return Sprites::Get(ref.name.empty() ? ref.path : ref.path + "/" + ref.name);
}

} // namespace engine
