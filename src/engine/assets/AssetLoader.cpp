/*
 * Shares one parsed template between callers and builds objects from it. Held maps a path to a
 * weak pointer, so the map can find a template again but never keeps it alive; the callers' shared
 * pointers do that. InstantiateAsync waits for the load, then builds under the parent.
 */
#include "engine/assets/AssetLoader.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"

#include <map>

namespace engine {

namespace {
// Main thread only, like every load. An entry whose template nobody holds any more is read afresh.
std::map<std::string, std::weak_ptr<const TemplateAsset>, std::less<>>& Held() {
    static std::map<std::string, std::weak_ptr<const TemplateAsset>, std::less<>> held;
    return held;
}
} // namespace

std::shared_ptr<const TemplateAsset> LoadedTemplate(const std::string& path) {
    const auto it = Held().find(path);
    return it == Held().end() ? nullptr : it->second.lock();
}

Task<std::shared_ptr<const TemplateAsset>> LoadTemplateAsync(AssetRef ref) {
    co_await NextFrame();
    // Looked up after the wait, so a template loaded in the meantime is shared instead of read
    // twice.
    if (auto held = LoadedTemplate(ref.path)) co_return held;
    auto json = Assets::LoadJson(ref.path);
    if (!json) co_return nullptr;
    auto asset = std::make_shared<const TemplateAsset>(TemplateAsset{ref.path, std::move(*json)});
    // Drops dead entries, or the map would keep one for each path ever loaded.
    std::erase_if(Held(), [](const auto& entry) { return entry.second.expired(); });
    Held()[ref.path] = asset;
    co_return asset;
}

Object* Instantiate(const TemplateAsset& asset, Object* parent) {
    return ObjectFiles::Instantiate(asset.file, asset.root, parent);
}

Task<Handle<Object>> InstantiateAsync(AssetRef ref, Handle<Object> parent) {
    auto asset = co_await LoadTemplateAsync(ref);
    if (!asset) co_return Handle<Object>();
    // Tells a parent that is gone from none given; otherwise the object would become a scene root.
    const bool wanted = parent.Unchecked() != nullptr;
    if (wanted && !parent) co_return Handle<Object>(); // its parent went while it loaded
    Object* o = Instantiate(*asset, parent.Get());
    co_return o ? o->GetHandle() : Handle<Object>();
}

} // namespace engine
