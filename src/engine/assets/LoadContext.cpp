/*
 * Collects what goes wrong while a file loads, and links its objects once they exist. Getters
 * convert fields through the Read overloads and record failures in one error list, so a single
 * load can report many bad fields. References wait in a pending list until ResolveAll looks up
 * each path and hands the object found to the stored callback. Between BeginFields and EndFields
 * the context also notes which keys were asked for.
 */
#include "engine/assets/LoadContext.h"

#include "engine/assets/AssetRef.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Joins only the parts that are present: "a.json", "Panel.Image", "color" and "is missing" give
// "a.json: Panel.Image.color: is missing"; without path and field it is "a.json: is missing".
std::string Compose(const std::string& file, const std::string& path, std::string_view field,
                    std::string_view message) {
    std::string out = file + ": ";
    if (!path.empty()) out += path;
    if (!path.empty() && !field.empty()) out += ".";
    out += field;
    if (!path.empty() || !field.empty()) out += ": ";
    out += message;
    return out;
}

bool IsRelative(std::string_view path) {
    return path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
}
} // namespace

void LoadContext::Error(std::string_view field, std::string_view message) {
    errors.push_back(Compose(file, currentPath, field, message));
}

std::vector<std::string> LoadContext::EndFields() {
    std::vector<std::string> unread;
    if (tracked && tracked->is_object())
        for (auto& [key, value] : tracked->items())
            if (key != "type" && key != "style" && std::find(asked.begin(), asked.end(), key) == asked.end())
                unread.push_back(key);
    // The pointer refers to the caller's JSON, so it is dropped before that can go away.
    tracked = nullptr;
    asked.clear();
    return unread;
}

void LoadContext::Defer(std::string field, std::string path, std::function<bool(Object*)> apply) {
    // The current object and its path are saved with the reference, because both will have moved
    // on by the time it is resolved. The callbacks made by Ref and RefList write through a
    // reference to the handle or list, which must stay where it is until ResolveAll.
    pending.push_back({current, currentPath, std::move(field), std::move(path), std::move(apply)});
}

void LoadContext::ResolveAll() {
    // The list is taken out first, so a reference deferred by a callback lands in the emptied list
    // and can't disturb this loop.
    auto list = std::move(pending);
    pending.clear();
    for (auto& p : list) {
        Object* target = nullptr;
        if (p.from && IsRelative(p.path)) {
            // A relative path is tried from its own object only, with no fallback to scopes or
            // root.
            target = p.from->Find(p.path);
        } else if (p.from) {
            // Innermost template first, then outwards, then the file itself.
            for (Object* at = p.from; at && !target; at = at->Parent())
                if (std::find(scopes.begin(), scopes.end(), at) != scopes.end()) target = at->Find(p.path);
            if (!target && root) target = root->Find(p.path);
            // The scene is searched only when the context was made without a root.
            if (!target && !root && p.from->GetScene()) target = p.from->GetScene()->Find(p.path);
        }
        if (!target)
            errors.push_back(Compose(file, p.objectPath, p.field, "'" + p.path + "' names no object"));
        else if (!p.apply(target))
            errors.push_back(
                Compose(file, p.objectPath, p.field, "'" + p.path + "' has no component of the type wanted"));
    }
}

// The readers below write `out` only on success. Get relies on this: it starts `out` at the
// fallback and returns it even after a failed read.
bool LoadContext::Read(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool LoadContext::Read(const nlohmann::json& j, int& out) {
    if (j.is_number_integer()) {
        // Unsigned values are compared as unsigned, since one above the int64 range would wrap if
        // read as signed. 3000000000 exceeds 2147483647 and is refused.
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(v);
            return true;
        }
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) { // 3.0 is fine, 3.5 is not
        const double v = j.get<double>();
        // The range is tested before the cast, because converting a double that doesn't fit in an
        // int is undefined.
        if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool LoadContext::Read(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    out = static_cast<float>(j.get<double>());
    return true;
}

bool LoadContext::Read(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

bool LoadContext::Read(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {static_cast<float>(j[0].get<double>()), static_cast<float>(j[1].get<double>())};
    return true;
}

bool LoadContext::Read(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (c) out = *c;
        return c.has_value();
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // With three numbers the fourth channel keeps its 1. The array also holds the values back
    // until all of them have proved to be numbers.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        ch[i] = static_cast<float>(j[i].get<double>());
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
}

bool LoadContext::Read(const nlohmann::json& j, AssetRef& out) {
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) return false;
    out = AssetRef::Parse(j.get<std::string>());
    return true;
}

} // namespace engine
