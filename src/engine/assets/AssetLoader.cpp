#include "engine/assets/AssetLoader.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ObjectFiles.h"

namespace engine {

Task<std::shared_ptr<const TemplateAsset>> LoadTemplateAsync(AssetRef ref) {
    co_await NextFrame();
    auto json = Assets::LoadJson(ref.path);
    if (!json) co_return nullptr;
    co_return std::make_shared<const TemplateAsset>(TemplateAsset{ref.path, std::move(*json)});
}

Object* Instantiate(const TemplateAsset& asset, Object* parent) {
    return ObjectFiles::Instantiate(asset.file, asset.root, parent);
}

Task<Handle<Object>> InstantiateAsync(AssetRef ref, Handle<Object> parent) {
    auto asset = co_await LoadTemplateAsync(ref);
    if (!asset) co_return Handle<Object>();
    const bool wanted = parent.Unchecked() != nullptr;
    if (wanted && !parent) co_return Handle<Object>(); // its parent went while it loaded
    Object* o = Instantiate(*asset, parent.Get());
    co_return o ? o->GetHandle() : Handle<Object>();
}

} // namespace engine
