/*
 * Keeps one map from names to object handles for the whole process. Registration and lookup go
 * through `HasTag`, which drops an entry whose object is gone, so that name is free again.
 */
#include "foundation/Tag.h"

#include "engine/assets/LoadContext.h"

std::map<std::string, engine::Handle<engine::Object>>& Tag::Tags() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::map<std::string, engine::Handle<engine::Object>> tags;
    return tags;
}

void Tag::AddTag(const std::string& name, engine::Object& object) {
    if (HasTag(name)) throw TagError("Tag: '" + name + "' is registered already");
    Tags()[name] = object.GetHandle();
}

void Tag::RemoveTag(const std::string& name) { Tags().erase(name); }

bool Tag::HasTag(const std::string& name) {
    auto& tags = Tags();
    auto it = tags.find(name);
    if (it == tags.end()) return false;
    if (it->second) return true;
    tags.erase(it); // its object is gone
    return false;
}

engine::Object& Tag::GetObject(const std::string& name) {
    if (!HasTag(name)) throw TagError("Tag: nothing is registered as '" + name + "'");
    // `HasTag` has just confirmed a live entry, so `[]` can't insert an empty one here.
    return *Tags()[name];
}

void Tag::Start() {
    if (!tag.empty() && !HasTag(tag)) AddTag(tag, Component::GetObject());
}

void Tag::OnDestroy() {
    if (!tag.empty()) RemoveTag(tag);
}

void Tag::Load(const nlohmann::json& data, engine::LoadContext& ctx) { tag = ctx.Get<std::string>(data, "tag", ""); }
