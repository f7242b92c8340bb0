/*
 * Flattens nodes recursively: Expand takes the expanded template as a base, lays the node's own
 * fields over it with Apply, then changes objects deeper in the result with ApplyOverrides. Apply
 * calls Expand again for the children it adds, so templates can nest, and the stack of open files
 * catches cycles. ApplyStyle stands apart and works on one component at a time. Templates and
 * styles share one cache of parsed files that lives as long as the expander. Problems go to the
 * shared LoadContext and the bad part is left out.
 */
#include "engine/assets/TemplateExpander.h"

#include "engine/assets/Assets.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
using nlohmann::json;

// Keys whose value in a patch simply replaces the old one; components and children have merge
// rules of their own in Apply.
constexpr std::array<const char*, 5> kTransformKeys = {"name", "active", "position", "rotation", "scale"};
constexpr std::array<const char*, 9> kNodeKeys = {"name",       "active",   "position", "rotation", "scale",
                                                  "components", "children", "template", "overrides"};
// At most 16 styles of a chain are merged; one more is reported with the same message as a cycle.
constexpr int kMaxStyleDepth = 16;

bool Known(const std::string& key) {
    return key.starts_with("$") || std::any_of(kNodeKeys.begin(), kNodeKeys.end(), [&](auto k) { return key == k; });
}
} // namespace

std::string TemplateExpander::NameOf(const json& node) {
    auto it = node.find("name");
    return it != node.end() && it->is_string() ? it->get<std::string>() : "Object";
}

// Changes just the path and keeps the context's current object, since expansion creates none of
// its own.
void TemplateExpander::Report(const std::string& path, const std::string& field, const std::string& message) {
    ctx.SetCurrent(ctx.Current(), path);
    ctx.Error(field, message);
}

// The returned pointer stays valid while more files are added, because a std::map doesn't move its
// elements; ApplyStyle relies on this while it follows a chain. A failed read isn't cached, so the
// next use tries again.
const json* TemplateExpander::File(const std::string& file, std::string* error) {
    if (auto it = files.find(file); it != files.end()) return &it->second;
    auto loaded = Assets::LoadJson(file, error);
    if (!loaded) return nullptr;
    return &files.emplace(file, std::move(*loaded)).first->second;
}

json TemplateExpander::Expand(const json& node, const std::string& parentPath) {
    if (!node.is_object()) {
        Report(parentPath, "", "an object must be a JSON object");
        return nullptr;
    }
    std::string where = Join(parentPath, NameOf(node));
    json out = json::object();
    if (node.contains("template")) {
        out = ExpandTemplate(node, parentPath, where);
        // An unnamed instance takes the template's name, so later messages must use that path.
        if (!node.contains("name")) where = Join(parentPath, NameOf(out));
    }
    for (auto& [key, value] : node.items())
        if (!Known(key)) Report(where, key, "is not a field of an object");
    // Without a template, out is still empty and this copies the node. Keys that Apply doesn't
    // handle, such as "template", never reach the result.
    Apply(out, node, where);
    // Runs after Apply, so an override path can also reach a child this node added itself.
    if (auto it = node.find("overrides"); it != node.end()) ApplyOverrides(out, *it, where);
    return out;
}

json TemplateExpander::ExpandTemplate(const json& node, const std::string& parentPath, const std::string& where) {
    const json& ref = node["template"];
    if (!ref.is_string()) {
        Report(where, "template", "must be the path of a template file");
        return json::object();
    }
    const std::string file = ref.get<std::string>();
    // The stack holds just the files open at this moment, so using one template twice side by side
    // is fine.
    if (std::find(stack.begin(), stack.end(), file) != stack.end()) {
        Report(where, "template", file + " includes itself");
        return json::object();
    }
    std::string error;
    const json* root = File(file, &error);
    if (!root) {
        Report(where, "template", error);
        return json::object();
    }
    stack.push_back(file);
    // Messages inside the template use the instance's name, which is where the object ends up.
    json renamed = *root;
    if (node.contains("name") && renamed.is_object()) renamed["name"] = node["name"];
    json out = Expand(renamed, parentPath);
    stack.pop_back();
    // Expand has already reported a root that is no object; an empty base lets the instance go on
    // with its own fields.
    if (!out.is_object()) return json::object();
    // Set on the finished result, because Apply would not carry the mark over from a node.
    out["$scope"] = true;
    return out;
}

void TemplateExpander::Apply(json& target, const json& patch, const std::string& path) {
    for (const char* key : kTransformKeys)
        if (auto it = patch.find(key); it != patch.end()) target[key] = *it;

    if (auto it = patch.find("components"); it != patch.end()) {
        if (!it->is_array()) {
            Report(path, "components", "must be a list");
        } else {
            json& list = target["components"];
            if (!list.is_array()) list = json::array();
            // With A inherited, a patch of A, B, B merges into A and appends two separate Bs,
            // giving three components.
            const std::size_t inherited = list.size(); // only these merge; the patch's own may repeat a type
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& c = (*it)[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Report(path, "components[" + std::to_string(i) + "]", "must be an object with a \"type\"");
                    continue;
                }
                const std::string type = c["type"].get<std::string>();
                // The end is worked out from the count each time, since push_back may move the
                // elements and invalidate iterators.
                auto same = std::find_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(inherited),
                                         [&](const json& e) { return e.value("type", "") == type; });
                if (same == list.begin() + static_cast<std::ptrdiff_t>(inherited))
                    list.push_back(c);
                else
                    for (auto& [field, value] : c.items())
                        (*same)[field] = value;
            }
        }
    }

    if (auto it = patch.find("children"); it != patch.end()) {
        if (!it->is_array()) {
            Report(path, "children", "must be a list");
        } else {
            json& children = target["children"];
            if (!children.is_array()) children = json::array();
            // Children are appended even when an inherited one has the same name; changing an
            // inherited child takes an override.
            for (auto& child : *it)
                if (json expanded = Expand(child, path); expanded.is_object()) children.push_back(std::move(expanded));
        }
    }
}

void TemplateExpander::ApplyOverrides(json& target, const json& overrides, const std::string& path) {
    if (!overrides.is_object()) {
        Report(path, "overrides", "must map object paths to fields");
        return;
    }
    for (auto& [relative, patch] : overrides.items()) {
        const std::string field = "overrides." + relative;
        json* at = &target;
        std::string atPath = path;
        std::string_view rest = relative;
        // Takes one name per round: "Panel/Title" first finds Panel among the target's children,
        // then Title among Panel's. The target's own name is not part of the path.
        while (at && !rest.empty()) {
            const auto slash = rest.find('/');
            const std::string part(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            json* next = nullptr;
            if (auto c = at->find("children"); c != at->end() && c->is_array())
                for (auto& child : *c)
                    if (NameOf(child) == part) {
                        next = &child;
                        break;
                    }
            at = next;
            atPath = Join(atPath, part);
        }
        // An empty path ends on the target itself and is refused too; the instance's own fields
        // serve for that.
        if (!at || at == &target) {
            Report(path, field, "names no object inside the template");
            continue;
        }
        if (!patch.is_object()) {
            Report(path, field, "must be an object");
            continue;
        }
        // These keys are only reported. Apply passes over them, and the valid keys of the same
        // patch still take effect.
        for (auto& [key, value] : patch.items())
            if (key == "template" || key == "overrides" || !Known(key))
                Report(path, std::string(field).append(".").append(key), "can't be overridden");
        Apply(*at, patch, atPath);
    }
}

// Walks from the component to its style, then to the style that one names, and so on. Any error
// ends the walk and returns what was merged so far.
json TemplateExpander::ApplyStyle(const json& component, const std::string& path) {
    json merged = component;
    // Removed so that the component's Load doesn't meet it as an unknown field.
    merged.erase("style");
    std::vector<std::string> seen;
    const json* from = &component;
    for (int depth = 0; from->contains("style"); ++depth) {
        const json& name = (*from)["style"];
        if (!name.is_string()) {
            Report(path, "style", "must be a style name such as \"buttons/gold\"");
            break;
        }
        const std::string style = name.get<std::string>();
        // The last slash divides file from name: "ui/buttons/gold" is the entry "gold" in
        // styles/ui/buttons.json. "gold", "/gold" and "buttons/" are rejected.
        const auto slash = style.rfind('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == style.size()) {
            Report(path, "style", "'" + style + "' must be <file>/<name>, as in \"buttons/gold\"");
            break;
        }
        if (std::find(seen.begin(), seen.end(), style) != seen.end() || depth >= kMaxStyleDepth) {
            Report(path, "style", "'" + style + "' is based on itself");
            break;
        }
        seen.push_back(style);
        std::string error;
        const json* file = File("styles/" + style.substr(0, slash) + ".json", &error);
        if (!file) {
            Report(path, "style", error);
            break;
        }
        auto entry = file->find(style.substr(slash + 1));
        if (!file->is_object() || entry == file->end() || !entry->is_object()) {
            Report(path, "style", "no style '" + style + "'");
            break;
        }
        // Filling only the gaps makes the nearest value win: if a style has size 2 and its base
        // has size 1 and a font, the result gets size 2 and the font.
        for (auto& [field, value] : entry->items()) // the component's own fields win
            if (field != "style" && !merged.contains(field)) merged[field] = value;
        from = &*entry;
    }
    return merged;
}

} // namespace engine
